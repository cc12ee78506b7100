/*
 * Runs the program's start and end steps that sit beside its engines. The constructor wires the
 * daily restart's RestartDue to RestartApplication and a single-shot timer to StartCleanUp. Close
 * and RestartApplication both end through End, which runs at most once. End stops the timer and
 * the daily restart, calls the engines' close hook, ends the Watchdog on request, and then
 * FinishClose saves the settings and the log. CloseQuestionAnswered goes straight to StopWatchdog
 * and FinishClose, without that once-only guard.
 */
#include "ProgramLifecycle.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTimer>

#include "AppContext.h"
#include "AppManager.h"
#include "CleanUpThread.h"
#include "DailyRestart.h"
#include "DatabaseBackup.h"
#include "Logger.h"
#include "ProcessList.h"
#include "RestartHandover.h"
#include "Settings.h"
#include "Shell.h"
#include "SoftwareSelection.h"

namespace {

const QString WATCHDOG_EXE = QStringLiteral("Watchdog.exe");

} // namespace

TProgramLifecycle::TProgramLifecycle(
    TAppContext &context, TDatabaseBackup &backup, const TSoftwareSelection &selection, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FBackup(backup)
    , FSelection(selection)
    , FDailyRestart(new TDailyRestart(context.Logger(), this))
    , FTimerProgramStart(new QTimer(this))
    , FLauncher([](const QString &program, const QStringList &arguments) { return StartProgram(program, arguments); })
{
    connect(FDailyRestart, &TDailyRestart::RestartDue, this, &TProgramLifecycle::RestartApplication);
    // Being single shot, one ScheduleCleanUp leads to at most one StartCleanUp.
    FTimerProgramStart->setSingleShot(true);
    connect(FTimerProgramStart, &QTimer::timeout, this, &TProgramLifecycle::StartCleanUp);
}

void TProgramLifecycle::StartWatchdog()
{
    const QString watchdog = InstalledProgramPath(WATCHDOG_EXE);
    // A Watchdog that already runs is left alone, so a second one is never started. A new one runs
    // in its own folder.
    if (IsProcessRunning(watchdog))
        return;
    StartProgram(watchdog, {}, QFileInfo(watchdog).absolutePath());
}

void TProgramLifecycle::StopWatchdog()
{
    FContext.Logger().Info(QStringLiteral("ending the Watchdog"));
    KillProcess(InstalledProgramPath(WATCHDOG_EXE));
}

void TProgramLifecycle::ScheduleCleanUp()
{
    // The delay is in milliseconds from [CleanUp] StartDelay, 30000 by default. A negative value
    // is clamped to 0, which fires on the next event-loop turn. Calling this again restarts the
    // timer.
    FTimerProgramStart->setInterval(std::max(0,
        FContext.Ini().ReadInteger(
            QStringLiteral("CleanUp"), QStringLiteral("StartDelay"), static_cast<int>(CLEANUP_START_DELAY.count()))));
    FTimerProgramStart->start();
}

void TProgramLifecycle::CancelCleanUp() { FTimerProgramStart->stop(); }

void TProgramLifecycle::StartCleanUp()
{
    const TSoftware software = FSelection.TarvexSoftware();
    // Only the Autoline CSV system gets the clean-up; with any other selection the timeout does
    // nothing.
    if (software != pAutolineCSV)
        return;
    // The clean-up is given the selected system, the automaster.ini path in the user-data folder
    // and today's date.
    auto *cleanUp = new TCleanUp;
    cleanUp->SetStartValues(
        software, FContext.Paths().DirUserData + QStringLiteral("automaster.ini"), QDate::currentDate());
}

void TProgramLifecycle::Close() { End(true); }

void TProgramLifecycle::End(bool endWatchdog)
{
    // FClosed makes a second Close, or a Close after a restart, do nothing. The engines are not
    // closed twice and the log is not saved twice.
    if (FClosed)
        return;
    FClosed = true;
    // The timer and the daily restart are stopped before the engines close, so neither can fire
    // against closed engines.
    FTimerProgramStart->stop();
    FDailyRestart->SetActive(false);
    // The hook is optional; without SetCloseEngines the engines are left as they are.
    if (FCloseEngines)
        FCloseEngines();
    if (endWatchdog)
        StopWatchdog();
    FinishClose();
}

void TProgramLifecycle::CloseQuestionAnswered()
{
    // Unlike Close, this neither checks nor sets FClosed and touches neither the engines nor the
    // timers.
    StopWatchdog();
    FinishClose();
}

void TProgramLifecycle::FinishClose()
{
    FContext.AppManager().Settings().Save();
    FContext.Logger().Info(QStringLiteral("exit"));
    FContext.Logger().Save();
}

void TProgramLifecycle::RestartApplication()
{
    // The new copy waits for this process to end, so every step of this
    // end is bounded and logged; the Watchdog stays to start the program
    // should the new copy give up.
    TLogger &logger = FContext.Logger();
    // The new copy receives this id through -oldpid and waits for this process to be gone.
    const qint64 pid = QCoreApplication::applicationPid();
    logger.Info(QStringLiteral("restart: ending this copy (process %1)").arg(pid));
    // The backup is only asked to end when it is busy. EndWithin's result only chooses which line
    // is logged; the restart goes on either way.
    if (FBackup.Busy()) {
        logger.Info(QStringLiteral("restart: a backup or restore is running; it is stopped, at most %1 s")
                        .arg(RESTART_BACKUP_LIMIT.count() / 1000));
        logger.Info(FBackup.EndWithin(RESTART_BACKUP_LIMIT)
                ? QStringLiteral("restart: the backup or restore has ended")
                : QStringLiteral("restart: the backup or restore still runs; this copy ends without it"));
    }
    // False keeps the Watchdog running.
    End(false);
    logger.Info(QStringLiteral("restart: engines stopped and database closed; the Watchdog keeps running"));
    // Whether or not the launch succeeds, QuitRequested is emitted below; a failure is only
    // written to error.ini.
    if (FLauncher(QCoreApplication::applicationFilePath(), TRestartHandover::NewCopyArguments(pid)))
        logger.Info(QStringLiteral("restart: new copy started"));
    else
        FContext.WriteErrorMessageToIniFile(QStringLiteral("restart: the new copy could not be started"));
    // Saved again because End already saved the log before the restart lines that follow it.
    logger.Save();
    emit QuitRequested();
}
