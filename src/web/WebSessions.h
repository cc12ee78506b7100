#pragma once

#include <chrono>
#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include "WebUserTable.h"

struct TWebSession
{
    QByteArray Id; // the cookie's value
    QByteArray Csrf; // sent back in X-CSRF-Token with every change
    QString User;
    TWebRole Role = wrViewer;
    QDateTime LastSeen;
};

// The logged-in browsers. A session ends when it is left alone longer than
// the idle time, or on logout. Identifiers and tokens are 32 random bytes of
// the system's generator; sessions live in memory only, so a restart of the
// program logs everybody out.
class TWebSessions
{
public:
    static constexpr std::chrono::hours DEFAULT_IDLE { 8 };
    // Bounds the memory a flood of logins can take; the oldest goes first.
    static constexpr int MAX_SESSIONS = 1000;

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    void SetIdle(std::chrono::seconds idle) { FIdle = idle; }

    const TWebSession &Create(const QString &user, TWebRole role);
    // The living session of the cookie, touched; nullptr when none.
    const TWebSession *Find(const QByteArray &id);
    // Without touching it (a live stream checks its session on every push).
    bool Alive(const QByteArray &id) const;
    // The role of a living session (it may have changed since the login);
    // the viewer's for none.
    TWebRole RoleOf(const QByteArray &id) const;
    void Remove(const QByteArray &id);
    // A user was removed: every session of that name ends.
    void RemoveUser(const QString &user);
    // A user's role changed: their open sessions carry the new one from their
    // next request on.
    void SetRole(const QString &user, TWebRole role);

    // Compares in constant time.
    static bool SameToken(const QByteArray &a, const QByteArray &b);

private:
    bool Expired(const TWebSession &session) const;
    void DropOldest();

    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTimeUtc(); };
    std::chrono::seconds FIdle = DEFAULT_IDLE;
    QHash<QByteArray, TWebSession> FSessions;
};
