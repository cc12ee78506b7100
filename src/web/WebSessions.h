#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include "WebUserTable.h"

struct TWebSession
{
    QByteArray Id; // the cookie's value
    QByteArray Csrf; // sent back in X-CSRF-Token with every change
    QString User;
    TWebRole Role = wrViewer;
    QDateTime LastSeen;
    QDateTime StoredSeen; // LastSeen as the database holds it
};

// The logged-in browsers. A session ends when it is left alone longer than
// the idle time, or on logout. Identifiers are 32 random bytes of the
// system's generator; the CSRF token is derived from the identifier, so a
// session found again after a restart of the program keeps its token. With a
// database (SetDatabase), sessions outlive the program: a page open over the
// daily restart goes on without a new login. The database holds a hash of
// the identifier only, and a session found there takes its user's role as it
// is now; a user that is gone ends it.
class TWebSessions
{
public:
    // LastSeen is written back at most this often: a request is not a write.
    static constexpr std::chrono::seconds STORE_INTERVAL { 60 };

    static constexpr std::chrono::hours DEFAULT_IDLE { 8 };
    // Bounds the memory a flood of logins can take; the oldest goes first.
    static constexpr int MAX_SESSIONS = 1000;

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    void SetIdle(std::chrono::seconds idle) { FIdle = idle; }
    // The connection that keeps the sessions across restarts (used on this
    // object's thread only); a closed one keeps them in memory only.
    void SetDatabase(std::function<QSqlDatabase()> database) { FDatabase = std::move(database); }

    const TWebSession &Create(const QString &user, TWebRole role);
    // The living session of the cookie, touched; nullptr when none.
    const TWebSession *Find(const QByteArray &id);
    // Without touching it (a live stream checks its session on every push).
    bool Alive(const QByteArray &id) const;
    // The role of a living session (it may have changed since the login);
    // the viewer's for none.
    TWebRole RoleOf(const QByteArray &id) const;
    void Remove(const QByteArray &id);
    // Every session of the user ends (the user was deleted or given a new
    // password).
    void RemoveUser(const QString &user);
    // A user's role changed: their open sessions carry the new one from their
    // next request on.
    void SetRole(const QString &user, TWebRole role);

    // Compares in constant time.
    static bool SameToken(const QByteArray &a, const QByteArray &b);

private:
    bool Expired(const TWebSession &session) const;
    void DropOldest();
    // The stored session of the cookie, when its user still exists.
    const TWebSession *Restore(const QByteArray &id);
    std::optional<QSqlDatabase> OpenDatabase() const;

    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTimeUtc(); };
    std::chrono::seconds FIdle = DEFAULT_IDLE;
    std::function<QSqlDatabase()> FDatabase;
    QHash<QByteArray, TWebSession> FSessions;
};
