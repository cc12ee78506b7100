/*
 * Keeps the logged-in sessions in a hash keyed by the cookie value, with an optional database that
 * holds only a SHA-256 hash of each cookie beside its user, role and last-seen time. Create makes
 * and stores a session; Find looks in memory first and, on a miss, Restore rebuilds the session
 * from its database row; every lookup checks the idle limit against the settable clock. A touch
 * writes LastSeen back at most once per STORE_INTERVAL, and StoredSeen remembers what the database
 * last received. When the hash holds MAX_SESSIONS, the session seen longest ago is removed before
 * another is added.
 */
#include "WebSessions.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include "WebSessionTable.h"

namespace {

QByteArray RandomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // Eight 32-bit words fill the 32 bytes; toHex turns them into 64 lowercase hex digits, the
    // only form WellFormed accepts.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

QByteArray Sha256Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// What the database keeps of an identifier.
QByteArray IdHash(const QByteArray &id) { return Sha256Hex(id); }

// One way from the identifier and distinct from its stored hash: the token
// shows nothing of the cookie, and the stored hash nothing of the token.
QByteArray CsrfOf(const QByteArray &id) { return Sha256Hex(QByteArrayLiteral("csrf:") + id); }

// A cookie is 64 hex digits; anything else is not looked up at all.
bool WellFormed(const QByteArray &id)
{
    // Uppercase digits fail too, matching the lowercase that toHex writes.
    if (id.size() != 64)
        return false;
    for (const char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

const TWebSession &TWebSessions::Create(const QString &user, TWebRole role)
{
    if (FSessions.size() >= MAX_SESSIONS)
        DropOldest();
    TWebSession session;
    session.Id = RandomToken();
    session.Csrf = CsrfOf(session.Id);
    session.User = user;
    session.Role = role;
    session.LastSeen = FClock();
    if (const std::optional<QSqlDatabase> db = OpenDatabase()) {
        TWebSessionTable table(*db);
        // Each login also sweeps the database of sessions idle beyond the limit: with the default
        // 8 hours, a login at 16:00 drops rows last seen before 08:00.
        table.RemoveIdleSince(session.LastSeen.addSecs(-FIdle.count()));
        // StoredSeen is set only once the row has been written.
        if (table.Store(IdHash(session.Id), user, session.LastSeen))
            session.StoredSeen = session.LastSeen;
    }
    return *FSessions.insert(session.Id, session);
}

std::optional<QSqlDatabase> TWebSessions::OpenDatabase() const
{
    if (!FDatabase)
        return std::nullopt;
    QSqlDatabase db = FDatabase();
    if (!db.isOpen())
        return std::nullopt;
    return db;
}

const TWebSession *TWebSessions::Restore(const QByteArray &id)
{
    const std::optional<QSqlDatabase> db = OpenDatabase();
    // Without an open database nothing can be restored, and a cookie that is not 64 lowercase hex
    // digits is refused before any query.
    if (!db || !WellFormed(id))
        return nullptr;
    TWebSessionTable table(*db);
    const std::optional<TWebSessionRow> row = table.Find(IdHash(id));
    if (!row)
        return nullptr;
    TWebSession session;
    session.Id = id;
    session.Csrf = CsrfOf(id);
    session.User = row->User;
    session.LastSeen = row->LastSeen;
    // A row with no role, no readable time or past the idle limit is deleted from the database
    // instead of being restored.
    if (!row->Role || !row->LastSeen.isValid() || Expired(session)) {
        table.Remove(IdHash(id));
        return nullptr;
    }
    session.Role = *row->Role;
    session.StoredSeen = session.LastSeen;
    if (FSessions.size() >= MAX_SESSIONS)
        DropOldest();
    return &*FSessions.insert(id, session);
}

bool TWebSessions::Expired(const TWebSession &session) const
{
    // Strictly greater: with 8 hours idle, a session seen exactly 28800 seconds ago is still
    // alive.
    return session.LastSeen.secsTo(FClock()) > FIdle.count();
}

const TWebSession *TWebSessions::Find(const QByteArray &id)
{
    if (id.isEmpty())
        return nullptr;
    auto it = FSessions.find(id);
    if (it == FSessions.end()) {
        // Restore puts the session into the hash, so looking it up again yields the iterator the
        // steps below need.
        if (Restore(id) == nullptr)
            return nullptr;
        it = FSessions.find(id);
    }
    if (Expired(*it)) {
        Remove(id);
        return nullptr;
    }
    it->LastSeen = FClock();
    // With STORE_INTERVAL at 60 seconds: stored at 10:00:00, a request at 10:00:59 writes nothing
    // and one at 10:01:00 writes; StoredSeen moves only when the write succeeds, so a failed write
    // is tried again on the next request.
    if (it->StoredSeen.secsTo(it->LastSeen) >= STORE_INTERVAL.count()) {
        if (const std::optional<QSqlDatabase> db = OpenDatabase()) {
            if (TWebSessionTable(*db).Touch(IdHash(id), it->LastSeen))
                it->StoredSeen = it->LastSeen;
        }
    }
    return &*it;
}

bool TWebSessions::Alive(const QByteArray &id) const
{
    // Looks in memory only: a session held only by the database is not alive here until Find has
    // restored it.
    const auto it = FSessions.constFind(id);
    return it != FSessions.cend() && !Expired(*it);
}

TWebRole TWebSessions::RoleOf(const QByteArray &id) const
{
    const auto it = FSessions.constFind(id);
    return it != FSessions.cend() && !Expired(*it) ? it->Role : wrViewer;
}

void TWebSessions::Remove(const QByteArray &id)
{
    FSessions.remove(id);
    if (const std::optional<QSqlDatabase> db = OpenDatabase())
        TWebSessionTable(*db).Remove(IdHash(id));
}

void TWebSessions::RemoveUser(const QString &user)
{
    for (auto it = FSessions.begin(); it != FSessions.end();) {
        if (it->User == user)
            it = FSessions.erase(it);
        else
            ++it;
    }
    if (const std::optional<QSqlDatabase> db = OpenDatabase())
        TWebSessionTable(*db).RemoveUser(user);
}

void TWebSessions::SetRole(const QString &user, TWebRole role)
{
    // Changes the sessions in memory only; a session restored later takes its role from its
    // database row.
    for (TWebSession &session : FSessions) {
        if (session.User == user)
            session.Role = role;
    }
}

void TWebSessions::DropOldest()
{
    // A linear scan over all sessions; on an empty hash begin equals end and nothing is removed.
    // Remove also deletes the stored row, so the dropped session cannot be restored later.
    auto oldest = FSessions.begin();
    for (auto it = FSessions.begin(); it != FSessions.end(); ++it) {
        if (it->LastSeen < oldest->LastSeen)
            oldest = it;
    }
    if (oldest != FSessions.end()) {
        const QByteArray id = oldest.key();
        Remove(id);
    }
}

bool TWebSessions::SameToken(const QByteArray &a, const QByteArray &b)
{
    // Two empty tokens never match. The loop ORs the difference of every byte and decides only at
    // the end, so the time taken does not depend on where the first differing byte lies.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}
