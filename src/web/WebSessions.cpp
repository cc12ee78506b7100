#include "WebSessions.h"

#include <QRandomGenerator>

namespace {

QByteArray RandomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

} // namespace

const TWebSession &TWebSessions::Create(const QString &user, TWebRole role)
{
    if (FSessions.size() >= MAX_SESSIONS)
        DropOldest();
    TWebSession session;
    session.Id = RandomToken();
    session.Csrf = RandomToken();
    session.User = user;
    session.Role = role;
    session.LastSeen = FClock();
    return *FSessions.insert(session.Id, session);
}

bool TWebSessions::Expired(const TWebSession &session) const
{
    return session.LastSeen.secsTo(FClock()) > FIdle.count();
}

const TWebSession *TWebSessions::Find(const QByteArray &id)
{
    if (id.isEmpty())
        return nullptr;
    auto it = FSessions.find(id);
    if (it == FSessions.end())
        return nullptr;
    if (Expired(*it)) {
        FSessions.erase(it);
        return nullptr;
    }
    it->LastSeen = FClock();
    return &*it;
}

bool TWebSessions::Alive(const QByteArray &id) const
{
    const auto it = FSessions.constFind(id);
    return it != FSessions.cend() && !Expired(*it);
}

TWebRole TWebSessions::RoleOf(const QByteArray &id) const
{
    const auto it = FSessions.constFind(id);
    return it != FSessions.cend() && !Expired(*it) ? it->Role : wrViewer;
}

void TWebSessions::Remove(const QByteArray &id) { FSessions.remove(id); }

void TWebSessions::RemoveUser(const QString &user)
{
    FSessions.removeIf([&user](const auto &entry) { return entry.value().User == user; });
}

void TWebSessions::SetRole(const QString &user, TWebRole role)
{
    for (TWebSession &session : FSessions) {
        if (session.User == user)
            session.Role = role;
    }
}

void TWebSessions::DropOldest()
{
    auto oldest = FSessions.begin();
    for (auto it = FSessions.begin(); it != FSessions.end(); ++it) {
        if (it->LastSeen < oldest->LastSeen)
            oldest = it;
    }
    if (oldest != FSessions.end())
        FSessions.erase(oldest);
}

bool TWebSessions::SameToken(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}
