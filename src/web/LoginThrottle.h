#pragma once

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QHash>
#include <QString>

// Failed logins, counted per user name and per client address. The fifth
// failure in a row locks that name and that address for a minute; every
// attempt while locked is refused without looking at the password. A
// successful login clears the count of its name and its address.
class TLoginThrottle
{
public:
    static constexpr int MAX_FAILURES = 5;
    static constexpr std::chrono::seconds LOCK_TIME { 60 };
    // Bounds the memory a flood of made-up names can take.
    static constexpr int MAX_ENTRIES = 10000;

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // Seconds until the name or the address may try again; 0: not locked.
    qint64 LockedFor(const QString &user, const QString &address) const;
    // True when this failure locked the name or the address.
    bool Failed(const QString &user, const QString &address);
    void Succeeded(const QString &user, const QString &address);

private:
    struct TCount
    {
        int Failures = 0;
        QDateTime LockedUntil;
    };
    qint64 Remaining(const QHash<QString, TCount> &counts, const QString &key) const;
    bool Count(QHash<QString, TCount> &counts, const QString &key);
    void Prune(QHash<QString, TCount> &counts);

    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTimeUtc(); };
    QHash<QString, TCount> FUsers;
    QHash<QString, TCount> FAddresses;
};
