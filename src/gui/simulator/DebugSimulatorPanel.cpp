/*
 * Builds the Debug tab's simulator group box from two rows. One row holds the count and pause
 * edits with a start button and progress bar; the other holds the simulator, test-record and
 * freeze buttons. The start button hands the three raw edit texts to TLoadSimulator, whose
 * progress drives the bar. The simulator and test-record buttons only emit signals for the owner
 * to handle, while freeze runs here.
 */
#include "DebugSimulatorPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "LoadSimulator.h"

namespace {

// Values stay text and are passed on unparsed, so checking them is left to the receiver.
QLineEdit *NumberEdit(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setMaximumWidth(70);
    return edit;
}

} // namespace

TDebugSimulatorPanel::TDebugSimulatorPanel(TLoadSimulator &load, QWidget *parent)
    : QGroupBox(QStringLiteral("Simulator"), parent)
    , FLoad(load)
    , FEditDebugCount(NumberEdit(QStringLiteral("10"), this))
    , FEditDebugSleepMin(NumberEdit(QStringLiteral("1000"), this))
    , FEditDebugSleepMax(NumberEdit(QStringLiteral("1500"), this))
    , FProgressBarDebug(new QProgressBar(this))
    , FButtonDebugStartThread(new QPushButton(QStringLiteral("Start KMX"), this))
    , FButtonGenerateDispensingData(new QPushButton(QStringLiteral("Abgabedaten generieren"), this))
    , FButtonFreeze(new QPushButton(QStringLiteral("Freeze"), this))
    , FButtonSimulator(new QPushButton(QStringLiteral("Dispenser-Simulator"), this))
{
    // ProgressChanged values are shown against a range of 0 to 100.
    FProgressBarDebug->setRange(0, 100);
    FProgressBarDebug->setValue(0);
    // Hidden until SetTestButtonVisible(true) is called.
    FButtonGenerateDispensingData->setVisible(false);
    SetTag(FButtonGenerateDispensingData, 2711);
    auto *loadRow = new QHBoxLayout;
    loadRow->addWidget(new QLabel(QStringLiteral("Count"), this));
    loadRow->addWidget(FEditDebugCount);
    loadRow->addWidget(new QLabel(QStringLiteral("Sleep min"), this));
    loadRow->addWidget(FEditDebugSleepMin);
    loadRow->addWidget(new QLabel(QStringLiteral("max"), this));
    loadRow->addWidget(FEditDebugSleepMax);
    loadRow->addWidget(FButtonDebugStartThread);
    loadRow->addWidget(FProgressBarDebug, 1);
    auto *tools = new QHBoxLayout;
    tools->addWidget(FButtonSimulator);
    tools->addWidget(FButtonGenerateDispensingData);
    tools->addStretch(1);
    tools->addWidget(FButtonFreeze);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(loadRow);
    layout->addLayout(tools);

    // The texts are read at each click, so edits made between runs take effect.
    connect(FButtonDebugStartThread, &QPushButton::clicked, this, [this] {
        FLoad.ButtonDebugStartThreadClick(
            FEditDebugCount->text(), FEditDebugSleepMin->text(), FEditDebugSleepMax->text());
    });
    // With the default automatic connection, a ProgressChanged emitted from another thread is
    // delivered to setValue in the progress bar's thread.
    connect(&load, &TLoadSimulator::ProgressChanged, FProgressBarDebug, &QProgressBar::setValue);
    connect(FButtonGenerateDispensingData, &QPushButton::clicked, this,
        &TDebugSimulatorPanel::GenerateDispensingDataRequested);
    connect(FButtonSimulator, &QPushButton::clicked, this, &TDebugSimulatorPanel::SimulatorRequested);
    connect(FButtonFreeze, &QPushButton::clicked, this, &TDebugSimulatorPanel::ButtonFreezeClick);
}

void TDebugSimulatorPanel::SetTestButtonVisible(bool visible) { FButtonGenerateDispensingData->setVisible(visible); }

// Runs for FREEZE_STEPS times FREEZE_STEP_MS, 1001 x 100 ms or about 100 s, with no events
// processed in between.
void TDebugSimulatorPanel::ButtonFreezeClick()
{
    // Blocks the user interface thread on purpose: shows how timers, the bus
    // and the units behave when the program stops responding.
    for (int i = 0; i < FREEZE_STEPS; ++i)
        QThread::msleep(FREEZE_STEP_MS);
}
