#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TDeviceSimulator;
struct TSimOrder;
struct TSimUnit;
class TSimulatorLog;

// The typed values of the simulator window, for the views and tests that
// drive it.
struct TSimulatorFields
{
    QLineEdit *EditAuftragNummer = nullptr;
    QLineEdit *EditMenge = nullptr;
    QLineEdit *EditPos = nullptr;
    QLineEdit *EditKmx3Geraet = nullptr;
    QLineEdit *EditKmx3Zapfstelle = nullptr;
    QLineEdit *EditKmx3Bediener = nullptr;
    QLineEdit *EditKmx3Abgabestatus = nullptr;
    QPushButton *ButtonKmx3Freigabe = nullptr;
    QPushButton *ButtonKmx3Sichern = nullptr;
    QLineEdit *EditVtqWerknummer = nullptr;
    QLineEdit *EditVtqPos = nullptr;
    QLineEdit *EditVtqClientIP = nullptr;
    QLineEdit *EditVtqQuality = nullptr;
    QPushButton *ButtonVtqAuftragCheck = nullptr;
    QPushButton *ButtonVtqFreigabe = nullptr;
    QPushButton *ButtonVtqSichern = nullptr;
    QLineEdit *EditKmx2Geraet = nullptr;
    QLineEdit *EditKmx2Zapfstelle = nullptr;
    QLineEdit *EditKmx2Bediener = nullptr;
    QLineEdit *EditKmx2Abgabestatus = nullptr;
    QCheckBox *CheckBoxViaDataTelegram = nullptr;
    QPushButton *ButtonKmx2Freigabe = nullptr;
    QPushButton *ButtonKmx2Sichern = nullptr;
    QLineEdit *EditQualityname = nullptr;
    QLineEdit *EditQuality = nullptr;
    QLineEdit *EditExportNr = nullptr;
    QTextEdit *RichEditSimulator = nullptr;
};

// "Dispenser-Simulator": plays a KMX III point, a KMX II point or a LAN unit
// through one step with the typed values. Created hidden at start; it keeps
// its values while hidden and writes its log only while it shows.
class TSimulatorWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int LEFT = 0;
    static constexpr int TOP = 600;

    TSimulatorWindow(TDeviceSimulator &simulator, TSimulatorLog &log, QWidget *parent = nullptr);

    // The steps another window's simulation buttons can play here.
    enum TStep
    {
        StepKmx3Release,
        StepKmx3Save,
        StepVtqCheck,
        StepVtqRelease,
        StepVtqSave
    };

    const TSimulatorFields &Fields() const { return FFields; }
    // Plays one step with the given order, quantity and position (shown in
    // the order group as if typed there); point and unit as typed here.
    void Play(TStep step, const TSimOrder &order);
    // A LAN unit's order check or finished dispensing for another window,
    // with that window's serial number, quality and position; the answer
    // goes to the client IP typed here.
    void PlayUnit(bool finished, const TSimOrder &order, TSimUnit unit);
    // Shows the window at its place (left 0, top 600).
    void ShowSimulator();
    // The "VTQ-Simulator" buttons: show when hidden, hide when shown.
    void ToggleSimulator();
    // Thread-safe.
    void AddStatus(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *CreateOrderGroup();
    QWidget *CreateKmx3Group();
    QWidget *CreateKmx2Group();
    QWidget *CreateVtqGroup();
    QWidget *CreateQualityGroup();
    QTextEdit *CreateLog();
    void Kmx3Click(int state);
    void Kmx2Click(int state);
    void PosChanged();
    void ShowQuality();
    void AppendLogLine(const QString &line);

    TDeviceSimulator &FSimulator;
    TSimulatorLog &FLog;
    TSimulatorFields FFields {};
};
