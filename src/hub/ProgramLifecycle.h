#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;
class TAppContext;
class TDailyRestart;
class TDatabaseBackup;
class TSoftwareSelection;

// The program's life beside its engines: the Watchdog it starts and ends,
// the clean-up of automaster.ini a while after the start, the daily restart
// with the hand-over to the new copy, and the order of the end (the engines
// first, then the Watchdog, the settings store and the log).
class TProgramLifecycle : public QObject
{
    Q_OBJECT

public:
    // How long the daily restart lets a running backup or restore end.
    static constexpr std::chrono::milliseconds RESTART_BACKUP_LIMIT { 20000 };
    // [CleanUp] StartDelay overrides it (tests shorten it).
    static constexpr std::chrono::milliseconds CLEANUP_START_DELAY { 30000 };

    // Starts a program detached; the daily restart uses it for the new copy.
    using TLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

    TProgramLifecycle(
        TAppContext &context, TDatabaseBackup &backup, const TSoftwareSelection &selection, QObject *parent = nullptr);

    void SetLauncher(TLauncher launcher) { FLauncher = std::move(launcher); }
    // What the end stops first: the import, the order list, the bus and the
    // database.
    void SetCloseEngines(std::function<void()> closeEngines) { FCloseEngines = std::move(closeEngines); }
    TDailyRestart &DailyRestart() const { return *FDailyRestart; }

    // Starts the installed Watchdog unless it runs already; a failing start
    // is not reported: the program runs without it.
    void StartWatchdog();
    void StopWatchdog();
    // Autoline CSV: the clean-up runs once, a while after the start, when the
    // program has settled; CancelCleanUp drops a clean-up not yet begun.
    void ScheduleCleanUp();
    void CancelCleanUp();

    // The end: daily restart off, the engines closed, the Watchdog ended, the
    // settings store saved and "exit" logged. Runs once.
    void Close();
    // What follows the close question whatever the answer: the Watchdog is
    // ended, the settings store saved and "exit" logged.
    void CloseQuestionAnswered();
    // The daily restart: a running backup gets RESTART_BACKUP_LIMIT to end,
    // then this copy closes as Close does but keeps the Watchdog (it starts
    // the program should the new copy not come up), starts the new copy with
    // "-newinstance -oldpid <this process>" (it waits for this process to
    // end) and asks the event loop to end. Every step is logged.
    void RestartApplication();

signals:
    // The restart started the new copy: the event loop should end.
    void QuitRequested();

private:
    void End(bool endWatchdog);
    void FinishClose();
    void StartCleanUp();

    TAppContext &FContext;
    TDatabaseBackup &FBackup;
    const TSoftwareSelection &FSelection;
    TDailyRestart *FDailyRestart = nullptr;
    QTimer *FTimerProgramStart = nullptr;
    TLauncher FLauncher;
    std::function<void()> FCloseEngines;
    bool FClosed = false;
};
