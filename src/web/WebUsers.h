#pragma once

#include <QObject>
#include <QThreadPool>

#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebApi;

// The users of the web interface, managed by an administrator: list, create
// with a role and a password, change role or password, remove. Names follow
// the rule of the setup tool, passwords are kept as the same salted hash
// (made on a thread of its own: it takes a tenth of a second). The last
// administrator can neither be removed nor demoted. A removed user's
// sessions end, and so do they on a new password; a changed role holds from
// their next request on. Every change
// leaves an audit row; a password never reaches the audit or the log.
class TWebUsers : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_PASSWORD_LENGTH = 1024;

    TWebUsers(THub &hub, TWebSessions &sessions, QObject *parent = nullptr);
    ~TWebUsers() override;

    void AddRoutes(TWebApi &api);

private:
    void List(const TReplyFunction &reply);
    void Create(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void Change(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void Remove(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    // The name at the end of /api/users/<name>; empty when it is no valid name.
    static QString NameOf(const TWebRequest &request);
    // Whether name is the only administrator there is.
    bool LastAdministrator(const QString &name, bool *ok) const;
    // Runs the hash off the event loop, then done(hash) on it.
    void Hash(const QString &password, std::function<void(const QString &hash)> done);

    THub &FHub;
    TWebSessions &FSessions;
    QThreadPool FPool;
};
