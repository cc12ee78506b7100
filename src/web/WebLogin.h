#pragma once

#include <QObject>
#include <QThreadPool>

#include "LoginThrottle.h"
#include "WebHttp.h"
#include "WebSessions.h"

class THub;

// POST /api/session and DELETE /api/session: checks name and password
// against the web users, counts failures, and opens or ends a session. The
// password hash is checked on a thread of its own (about a tenth of a second
// of work each), so that the bus and the units never wait for a login.
class TWebLogin : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *COOKIE = "tvx_session";

    TWebLogin(THub &hub, TWebSessions &sessions, bool https, QObject *parent = nullptr);
    ~TWebLogin() override;

    TLoginThrottle &Throttle() { return FThrottle; }

    void Login(const TWebRequest &request, const TReplyFunction &reply);
    TWebReply Logout(const TWebSession &session);
    static QJsonObject SessionJson(const TWebSession &session);

private:
    void Finish(const QString &user, const QString &address, bool lockedNow, std::optional<TWebRole> role,
        const TReplyFunction &reply);
    QByteArray Cookie(const QByteArray &value, bool expire) const;

    THub &FHub;
    TWebSessions &FSessions;
    const bool FHttps;
    TLoginThrottle FThrottle;
    // Waited for on destruction: a check still running answers into this object.
    QThreadPool FPool;
};
