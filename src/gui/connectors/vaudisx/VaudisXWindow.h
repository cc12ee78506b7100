#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class TConnectorLogView;
class TVaudisXConnector;
struct THttpReply;

// The VaudisX administration and diagnosis window (debug mode): the REST
// calls one by one, a check with typed values and the answer switches.
class TVaudisXWindow : public QWidget
{
    Q_OBJECT

public:
    // The simulation buttons: "Auftrag:seriell" and "Save:seriell" play a
    // serial point, "Auftrag:LAN", "Freigabe" and "Sicherung" a LAN unit.
    enum TSimulationStep
    {
        SimSerialOrder,
        SimSerialSave,
        SimLanOrder,
        SimLanRelease,
        SimLanSave
    };

    explicit TVaudisXWindow(TVaudisXConnector &connector, QWidget *parent = nullptr);

    void AddStatus(const QString &text);

signals:
    // Shows or hides the device simulator window.
    void SimulatorToggleRequested();
    // One step of the device simulator with the order, quantity and position
    // typed here.
    void SimulationRequested(
        TVaudisXWindow::TSimulationStep step, const QString &order, const QString &quantity, const QString &position);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Fetch(const QString &object, const QString &data);
    void Heartbeat();
    void DbDiagnostic();
    void Diagnostic();
    void CheckOrder();
    void ApplySwitches();
    void SetLabel(const QString &text);
    void RequestSimulation(TSimulationStep step);

    TVaudisXConnector &FConnector;
    TConnectorLogView *FLog = nullptr;
    QLabel *LabeledEdit_diagnose = nullptr;
    QLineEdit *FOrder = nullptr;
    QLineEdit *FQuantity = nullptr;
    QLineEdit *FPosition = nullptr;
    QLineEdit *FVehicle = nullptr;
    QLineEdit *FAnswerOrder = nullptr;
    QLineEdit *FAnswerQuantity = nullptr;
    QCheckBox *CheckBox_REST_ImmerTrue = nullptr;
    QCheckBox *FJsonString = nullptr;
    QCheckBox *FSimulation = nullptr;
    QLineEdit *FSimQualityname = nullptr;
    QLineEdit *FSimPos = nullptr;
    QLineEdit *FSimQuantity = nullptr;
};
