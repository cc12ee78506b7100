/*
 * Keeps two tables of failure counts, one by user name and one by client address, updated
 * together: Failed counts in both, Succeeded clears both, and LockedFor reports the longer of the
 * two remaining locks.
 */
#include "LoginThrottle.h"

qint64 TLoginThrottle::Remaining(const QHash<QString, TCount> &counts, const QString &key) const
{
    const auto it = counts.constFind(key);
    const QDateTime now = FClock();
    if (it == counts.cend() || !it->LockedUntil.isValid() || now >= it->LockedUntil)
        return 0;
    // Rounded up to at least 1, so half a second left still reports a lock rather than 0.
    return qMax<qint64>(1, now.secsTo(it->LockedUntil));
}

qint64 TLoginThrottle::LockedFor(const QString &user, const QString &address) const
{
    return qMax(Remaining(FUsers, user), Remaining(FAddresses, address));
}

bool TLoginThrottle::Count(QHash<QString, TCount> &counts, const QString &key)
{
    // Pruning runs only when the table is at its bound and this key is new.
    if (counts.size() >= MAX_ENTRIES && !counts.contains(key))
        Prune(counts);
    TCount &count = counts[key];
    // A lock that ran out starts the count afresh.
    if (count.LockedUntil.isValid() && FClock() >= count.LockedUntil)
        count = TCount();
    // With 4 failures counted, this one makes 5, the count restarts at 0 and the key is locked for
    // LOCK_TIME.
    if (++count.Failures < MAX_FAILURES)
        return false;
    count.Failures = 0;
    count.LockedUntil = FClock().addSecs(LOCK_TIME.count());
    return true;
}

bool TLoginThrottle::Failed(const QString &user, const QString &address)
{
    // Both counts run before the ||, so a lock on the name does not skip counting the address.
    const bool userLocked = Count(FUsers, user);
    const bool addressLocked = Count(FAddresses, address);
    return userLocked || addressLocked;
}

void TLoginThrottle::Succeeded(const QString &user, const QString &address)
{
    FUsers.remove(user);
    FAddresses.remove(address);
}

void TLoginThrottle::Prune(QHash<QString, TCount> &counts)
{
    // Locks still running are kept; plain counts of failures are dropped.
    const QDateTime now = FClock();
    for (auto it = counts.begin(); it != counts.end();) {
        if (!it->LockedUntil.isValid() || it->LockedUntil <= now)
            it = counts.erase(it);
        else
            ++it;
    }
}
