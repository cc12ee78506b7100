/*
 * Parses the restart arguments and decides whether this process may run. The constructor reads
 * -newinstance and -oldpid. Acquire either takes the single-instance guard at once for an ordinary
 * start, or, for a new copy, polls until the old process ends and then waits a bounded time for
 * the lock. A wait that runs out leaves its text in FGiveUp, which RecordGiveUp later writes out
 * after it has set up the settings and the log itself.
 */
#include "RestartHandover.h"

#include <algorithm>

#include <QDeadlineTimer>
#include <QThread>

#include "AppManager.h"
#include "DataFolder.h"
#include "DataPaths.h"
#include "ErrorSink.h"
#include "IniFile.h"
#include "Logger.h"
#include "ProcessList.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "SingleInstance.h"

namespace {

const QString NEW_INSTANCE = QStringLiteral("-newinstance");
const QString OLD_PID = QStringLiteral("-oldpid");
constexpr int POLL_MS = 100;

} // namespace

TRestartHandover::TRestartHandover(const QStringList &arguments)
    : FNewCopy(arguments.contains(NEW_INSTANCE))
{
    // Without -oldpid, or with nothing numeric after it, FOldPid stays 0 and the wait for the old
    // copy is skipped.
    const qsizetype at = arguments.indexOf(OLD_PID);
    if (at >= 0)
        FOldPid = arguments.value(at + 1).toLongLong();
}

QStringList TRestartHandover::NewCopyArguments(qint64 oldPid)
{
    return { NEW_INSTANCE, OLD_PID, QString::number(oldPid) };
}

bool TRestartHandover::Acquire(TSingleInstanceGuard &guard, const QString &iniFile)
{
    // An ordinary start never waits: either TryAcquire succeeds or this is a second copy.
    if (!FNewCopy)
        return guard.TryAcquire();
    if (FOldPid > 0) {
        // A negative setting is clamped to 0, so the deadline has already passed and only one
        // alive check remains. With the default of 60 s there are up to about 600 polls of 100 ms.
        const int seconds = ReadIniInteger(
            iniFile, QStringLiteral("Restart"), QStringLiteral("OldCopyWait"), static_cast<int>(OLD_COPY_WAIT.count()));
        // The old copy ends in bounded steps; a poll every 100 ms costs nothing
        // before the program has started anything.
        QDeadlineTimer deadline(std::chrono::seconds(std::max(0, seconds)));
        while (IsProcessAlive(FOldPid) && !deadline.hasExpired())
            QThread::msleep(POLL_MS);
        // Checked again after the loop because the deadline can expire while the old process still
        // lives.
        if (IsProcessAlive(FOldPid)) {
            FGiveUp = QStringLiteral("restart: the old copy (process %1) still runs after %2 s; this copy gives up")
                          .arg(FOldPid)
                          .arg(seconds);
            return false;
        }
    }
    // The lock wait also applies to a new copy without an old pid.
    if (guard.Acquire(RESTART_LOCK_WAIT))
        return true;
    FGiveUp = QStringLiteral("restart: the single-instance lock was not free after %1 s; this copy gives up")
                  .arg(std::chrono::duration_cast<std::chrono::seconds>(RESTART_LOCK_WAIT).count());
    return false;
}

void TRestartHandover::RecordGiveUp(TLogger &logger, TAppManager &manager, const TDataPaths &paths) const
{
    // There is nothing to record unless Acquire gave up.
    if (FGiveUp.isEmpty())
        return;
    manager.SetData(adName, QString::fromLatin1(PROGRAM_DATA_NAME));
    TSettings &settings = manager.Settings();
    // The settings must be registered and loaded before the logger takes its folder and active
    // flag from them. Only then can the error sink's write reach the log.
    RegisterApplicationSettings(settings, paths);
    manager.LoadSettings(nullptr);
    logger.SetFileFormat(QStringLiteral("yyyyMMdd"));
    logger.SetDirectory(settings.GetValue(KEY_LOGGER_FOLDER).AsString());
    logger.SetActive(settings.GetValue(KEY_LOGGER_ACTIVE).AsBool());
    TErrorSink(paths.ErrorIniFile(), logger).WriteErrorMessageToIniFile(FGiveUp);
    logger.Save();
}
