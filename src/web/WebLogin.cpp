/*
 * Logs users into the web interface. Login checks the JSON body, the length limits, the throttle
 * and that the database is open. It then counts the attempt as failed, looks up the user's row and
 * hands the password check to a pool of one thread. Finish runs back on this object's thread: it
 * logs the result, clears the throttle on success and answers with a new session and its cookie.
 * Logout removes the session and answers with a cookie that expires at once.
 */
#include "WebLogin.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "AppContext.h"
#include "Database.h"
#include "Hub.h"
#include "Logger.h"
#include "WebUserTable.h"

namespace {

// A name as it came from the network, fit for one log line: a control
// character could otherwise forge lines of its own.
QString ForLog(const QString &text)
{
    // Controls and line or paragraph separators become '?': "bob\nx" is logged as "bob?x".
    QString printable = text;
    for (QChar &c : printable) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return printable;
}

} // namespace

TWebLogin::TWebLogin(THub &hub, TWebSessions &sessions, bool https, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FSessions(sessions)
    , FHttps(https)
{
    // One thread: password checks sent side by side wait in line instead of running in parallel.
    FPool.setMaxThreadCount(1);
}

TWebLogin::~TWebLogin()
{
    // Checks not yet started are dropped, and a running one is waited for, so no worker uses this
    // object after the destructor.
    FPool.clear();
    FPool.waitForDone();
}

QJsonObject TWebLogin::SessionJson(const TWebSession &session)
{
    // The session id stays out of the body; it travels only in the HttpOnly cookie.
    return QJsonObject { { QStringLiteral("user"), session.User },
        { QStringLiteral("role"), WebRoleText(session.Role) },
        { QStringLiteral("csrf"), QString::fromLatin1(session.Csrf) } };
}

QByteArray TWebLogin::Cookie(const QByteArray &value, bool expire) const
{
    // Over HTTPS, value "abc" gives "<COOKIE>=abc; Path=/; HttpOnly; SameSite=Strict; Secure".
    QByteArray cookie = QByteArray(COOKIE) + '=' + value + "; Path=/; HttpOnly; SameSite=Strict";
    if (expire)
        cookie += "; Max-Age=0";
    if (FHttps)
        cookie += "; Secure";
    return cookie;
}

void TWebLogin::Login(const TWebRequest &request, const TReplyFunction &reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.Body, &parseError);
    const QJsonObject body = document.object();
    // A body that is not an object, or {"user": 5}, fails here; object() of a non-object is empty,
    // so the value checks fail too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || !body.value(QStringLiteral("user")).isString() || !body.value(QStringLiteral("password")).isString()) {
        reply(TWebReply::Error(400, QStringLiteral("expected {\"user\": \"...\", \"password\": \"...\"}")));
        return;
    }
    const QString user = body.value(QStringLiteral("user")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    const QString address = request.Peer.toString();
    // Length checks come before the throttle, so a name that is empty or too long is refused
    // without being counted.
    if (user.isEmpty() || user.size() > TWebUserTable::MAX_NAME_LENGTH || password.size() > 1024) {
        reply(TWebReply::Error(400, QStringLiteral("user or password has no valid length")));
        return;
    }
    if (const qint64 wait = FThrottle.LockedFor(user, address); wait > 0) {
        TWebReply refused = TWebReply::Error(429, QStringLiteral("too many failed logins, try again later"));
        refused.Headers.append({ "Retry-After", QByteArray::number(wait) });
        reply(refused);
        return;
    }
    // Checked before counting, so a closed database does not turn into failed attempts.
    if (FHub.NoDatabase() || !FHub.Started()) {
        reply(TWebReply::Error(503, QStringLiteral("the database is not open")));
        return;
    }
    // Counted before the check, so that attempts sent side by side cannot
    // pass the limit while their checks still run; a success clears it.
    const bool lockedNow = FThrottle.Failed(user, address);
    // The row is read on this thread and captured by value; the worker runs only the password
    // check and never touches the database.
    const std::optional<TWebUserRow> row = TWebUserTable(FHub.DataModule().Database()).Find(user);
    FPool.start([this, row, password, user, address, lockedNow, reply] {
        const std::optional<TWebRole> role = TWebUserTable::Check(row, password);
        // Queued back to this object's thread, so the throttle, the sessions and the logger are
        // used from that thread only.
        QMetaObject::invokeMethod(
            this, [=, this] { Finish(user, address, lockedNow, role, reply); }, Qt::QueuedConnection);
    });
}

void TWebLogin::Finish(const QString &user, const QString &address, bool lockedNow, std::optional<TWebRole> role,
    const TReplyFunction &reply)
{
    TLogger &logger = FHub.Context().Logger();
    // An unknown user and a wrong password get the same 401 text.
    if (!role) {
        logger.Warning(QStringLiteral("web login failed: user '%1' from %2").arg(ForLog(user), address));
        if (lockedNow) {
            logger.Warning(QStringLiteral("web login locked for %1 s: user '%2', address %3")
                               .arg(TLoginThrottle::LOCK_TIME.count())
                               .arg(ForLog(user), address));
        }
        reply(TWebReply::Error(401, QStringLiteral("wrong user name or password")));
        return;
    }
    // Takes back the failure that Login counted before the check.
    FThrottle.Succeeded(user, address);
    const TWebSession &session = FSessions.Create(user, *role);
    logger.Info(QStringLiteral("web login: user '%1' (%2) from %3").arg(user, WebRoleText(*role), address));
    TWebReply answer = TWebReply::Json(QJsonDocument(SessionJson(session)));
    answer.Headers.append({ "Set-Cookie", Cookie(session.Id, false) });
    reply(answer);
}

TWebReply TWebLogin::Logout(const TWebSession &session)
{
    FHub.Context().Logger().Info(QStringLiteral("web logout: user '%1'").arg(session.User));
    // The id is copied before Remove, since session may refer to the entry Remove deletes.
    const QByteArray id = session.Id;
    FSessions.Remove(id);
    TWebReply answer = TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("ok"), true } }));
    // An empty value together with Max-Age=0 clears the browser's cookie.
    answer.Headers.append({ "Set-Cookie", Cookie(QByteArray(), true) });
    return answer;
}
