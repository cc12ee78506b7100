#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

class TAppManager;
class TLogger;
class TSingleInstanceGuard;
struct TDataPaths;

// How the new copy of a daily restart takes over from the old one. The old
// copy starts it with "-newinstance -oldpid <its process id>"; the new copy
// waits for that process to end, then for the single-instance lock. A wait
// that runs out is a give-up, recorded in error.ini and the log, so that a
// restart which left no program running can be seen afterwards. Any other
// copy takes the lock at once or ends silently.
class TRestartHandover
{
public:
    // [Restart] OldCopyWait (seconds) overrides it.
    static constexpr std::chrono::seconds OLD_COPY_WAIT { 60 };

    explicit TRestartHandover(const QStringList &arguments);

    // The arguments of the new copy started by the copy with that id.
    static QStringList NewCopyArguments(qint64 oldPid);

    bool NewCopy() const { return FNewCopy; }
    qint64 OldPid() const { return FOldPid; }

    // True when this process holds the lock. False for a second copy, and for
    // a new copy whose old copy did not end in time (GaveUp).
    bool Acquire(TSingleInstanceGuard &guard, const QString &iniFile);
    bool GaveUp() const { return !FGiveUp.isEmpty(); }
    QString GiveUpText() const { return FGiveUp; }
    // Writes the give-up to error.ini and the log as configured in the data
    // folder (the hub that would set the log up does not run).
    void RecordGiveUp(TLogger &logger, TAppManager &manager, const TDataPaths &paths) const;

private:
    bool FNewCopy = false;
    qint64 FOldPid = 0;
    QString FGiveUp;
};
