#pragma once

#include <QGroupBox>

class QLineEdit;
class QProgressBar;
class QPushButton;
class TLoadSimulator;

// The simulator controls of the Debug tab: the load simulator with its count,
// pauses and progress, the test record, the freeze and the simulator window.
class TDebugSimulatorPanel : public QGroupBox
{
    Q_OBJECT

public:
    // How long "Freeze" blocks the user interface thread: 1001 x 100 ms.
    static constexpr int FREEZE_STEPS = 1001;
    static constexpr unsigned long FREEZE_STEP_MS = 100;

    TDebugSimulatorPanel(TLoadSimulator &load, QWidget *parent = nullptr);

    QLineEdit *EditDebugCount() const { return FEditDebugCount; }
    QLineEdit *EditDebugSleepMin() const { return FEditDebugSleepMin; }
    QLineEdit *EditDebugSleepMax() const { return FEditDebugSleepMax; }
    QProgressBar *ProgressBarDebug() const { return FProgressBarDebug; }
    QPushButton *ButtonDebugStartThread() const { return FButtonDebugStartThread; }
    QPushButton *ButtonGenerateDispensingData() const { return FButtonGenerateDispensingData; }
    QPushButton *ButtonFreeze() const { return FButtonFreeze; }
    QPushButton *ButtonSimulator() const { return FButtonSimulator; }

    // [DEBUG] testButton.
    void SetTestButtonVisible(bool visible);

signals:
    void GenerateDispensingDataRequested();
    void SimulatorRequested();

private:
    void ButtonFreezeClick();

    TLoadSimulator &FLoad;
    QLineEdit *FEditDebugCount = nullptr;
    QLineEdit *FEditDebugSleepMin = nullptr;
    QLineEdit *FEditDebugSleepMax = nullptr;
    QProgressBar *FProgressBarDebug = nullptr;
    QPushButton *FButtonDebugStartThread = nullptr;
    QPushButton *FButtonGenerateDispensingData = nullptr;
    QPushButton *FButtonFreeze = nullptr;
    QPushButton *FButtonSimulator = nullptr;
};
