#pragma once

#include <QWidget>

#include "VolvoData.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TConnectorLogView;
class TVolvoConnector;

// The Volvo GDS diagnosis window (debug mode): the two requests and the token
// with typed test values, the answer and status, and "Immer Freigabe".
class TVolvoWindow : public QWidget
{
    Q_OBJECT

public:
    // One step of the "Simulation-Thread" group: a LAN unit with the "Branch"
    // text as serial number asks for a release or reports a finished
    // dispensing with the group's values as typed.
    struct TSimulation
    {
        bool Dispensing = false;
        QString Branch;
        QString Order;
        QString Quantity;
        QString Partoperation;
        QString Pos;
    };

    explicit TVolvoWindow(TVolvoConnector &connector, QWidget *parent = nullptr);

signals:
    // Shows or hides the device simulator window.
    void SimulatorToggleRequested();
    void SimulationRequested(const TVolvoWindow::TSimulation &simulation);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void AddLine(const QString &text);
    void Validate();
    void AddOil();
    void MakeToken();
    TVOLVO_Data TestData() const;
    QWidget *CreateSimulationGroup();
    // "d" sends the step twice, the second time for order "12345".
    void Simulate(bool dispensing, bool twice);

    TVolvoConnector &FConnector;
    TConnectorLogView *MemoContent = nullptr;
    QPlainTextEdit *MemoTx = nullptr;
    QPlainTextEdit *Memo_RX_Response = nullptr;
    QLineEdit *EditStatus = nullptr;
    QLineEdit *LabeledEditBaseURL = nullptr;
    QCheckBox *CheckBox_REST_MitDebug = nullptr;
    QCheckBox *CheckBox_REST_aktiv = nullptr;
    QCheckBox *CheckBox_REST_ImmerTrue = nullptr;
    QLineEdit *FUsername = nullptr;
    QLineEdit *FPassword = nullptr;
    QLineEdit *FDealer = nullptr;
    QLineEdit *FMarketCode = nullptr;
    QLineEdit *FBranch = nullptr;
    QLineEdit *FOrder = nullptr;
    QLineEdit *FQuantity = nullptr;
    QLineEdit *FPartoperation = nullptr;
    QLineEdit *LabeledEdit_Volvo_Token = nullptr;
    QLabel *Panel1Status_Val = nullptr;
    QLabel *Panel1Status_Add = nullptr;
    QLineEdit *FSimOrder = nullptr;
    QLineEdit *FSimQuantity = nullptr;
    QLineEdit *FSimPartoperation = nullptr;
    QLineEdit *FSimPos = nullptr;
};
