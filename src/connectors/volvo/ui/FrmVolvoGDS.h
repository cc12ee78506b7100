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
class TFormVOLVO_GDS : public QWidget
{
    Q_OBJECT

public:
    explicit TFormVOLVO_GDS(TVolvoConnector &connector, QWidget *parent = nullptr);

signals:
    // Shows or hides the device simulator window.
    void SimulatorToggleRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void AddLine(const QString &text);
    void Validate();
    void AddOil();
    void MakeToken();
    TVOLVO_Data TestData() const;

    TVolvoConnector &FConnector;
    TConnectorLogView *MemoContent;
    QPlainTextEdit *MemoTx;
    QPlainTextEdit *Memo_RX_Response;
    QLineEdit *EditStatus;
    QLineEdit *LabeledEditBaseURL;
    QCheckBox *CheckBox_REST_MitDebug;
    QCheckBox *CheckBox_REST_aktiv;
    QCheckBox *CheckBox_REST_ImmerTrue;
    QLineEdit *FUsername;
    QLineEdit *FPassword;
    QLineEdit *FDealer;
    QLineEdit *FMarketCode;
    QLineEdit *FBranch;
    QLineEdit *FOrder;
    QLineEdit *FQuantity;
    QLineEdit *FPartoperation;
    QLineEdit *LabeledEdit_Volvo_Token;
    QLabel *Panel1Status_Val;
    QLabel *Panel1Status_Add;
};
