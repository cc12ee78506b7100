/*
 * Handles the administrator's user routes: AddRoutes binds GET, POST, PUT and DELETE on /api/users
 * to List, Create, Change and Remove. Each checks the path and the JSON body and looks the user up
 * before it writes through TWebUserTable, updates the live sessions and writes an audit row.
 * Password hashing runs on FPool, a one-thread pool, and comes back to the object's thread through
 * a queued call, so Create and Change finish in a callback. LastAdministrator guards demotion and
 * removal by counting administrators in the table.
 */
#include "WebUsers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include "AdminLock.h"
#include "Database.h"
#include "Hub.h"
#include "WebApi.h"
#include "WebAudit.h"
#include "WebUserTable.h"

namespace {

const QString USERS_PATH = QStringLiteral("/api/users");

// A user whose stored role maps to no role is listed as "unknown" instead of failing the list.
QJsonObject UserJson(const TWebUserTable::TListedUser &user)
{
    return QJsonObject { { QStringLiteral("name"), user.Name },
        { QStringLiteral("role"), user.Role ? WebRoleText(*user.Role) : QStringLiteral("unknown") },
        { QStringLiteral("created"), user.Created } };
}

std::optional<QJsonObject> BodyObject(const TWebRequest &request)
{
    QJsonParseError error;
    // A parse error, or a document that is an array or a scalar, gives no object, so a body of [1]
    // and one of broken JSON are refused alike.
    const QJsonDocument document = QJsonDocument::fromJson(request.Body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A password as given; an error text when it is none.
QString PasswordError(const QJsonValue &value)
{
    // A missing field gives an undefined value, which is no string, so an absent password and an
    // empty one get the same error.
    if (!value.isString() || value.toString().isEmpty())
        return QStringLiteral("password must be a non-empty text");
    // The limit counts QString units: 1024 passes, 1025 is refused.
    if (value.toString().size() > TWebUsers::MAX_PASSWORD_LENGTH)
        return QStringLiteral("password is longer than %1 characters").arg(TWebUsers::MAX_PASSWORD_LENGTH);
    return {};
}

} // namespace

TWebUsers::TWebUsers(THub &hub, TWebSessions &sessions, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FSessions(sessions)
{
    // With one thread, hashes are made one after another, never two at once.
    FPool.setMaxThreadCount(1);
}

TWebUsers::~TWebUsers()
{
    // Queued hashes not yet started are dropped and the running one is awaited before the members
    // go.
    FPool.clear();
    FPool.waitForDone();
}

void TWebUsers::AddRoutes(TWebApi &api)
{
    api.Route("GET", USERS_PATH, wrAdministrator,
        [this](const TWebRequest &, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) { List(reply); });
    api.Route("POST", USERS_PATH, wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Create(request, session, reply);
        });
    api.Route("PUT", USERS_PATH + QLatin1Char('/'), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Change(request, session, reply);
        });
    api.Route("DELETE", USERS_PATH + QLatin1Char('/'), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Remove(request, session, reply);
        });
}

QString TWebUsers::NameOf(const TWebRequest &request)
{
    // PathRest gives what follows /api/users/; it is percent-decoded and then held to the same
    // name rule as on create, so an invalid name becomes an empty result.
    const QString name = QUrl::fromPercentEncoding(TWebApi::PathRest(request, USERS_PATH + QLatin1Char('/')).toUtf8());
    return TWebUserTable::ValidName(name) ? name : QString();
}

void TWebUsers::List(const TReplyFunction &reply)
{
    bool ok = false;
    const QList<TWebUserTable::TListedUser> users = TWebUserTable(FHub.DataModule().Database()).Users(&ok);
    if (!ok) {
        reply(TWebReply::Error(503, QStringLiteral("the users cannot be read")));
        return;
    }
    QJsonArray rows;
    for (const TWebUserTable::TListedUser &user : users)
        rows.append(UserJson(user));
    reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("users"), rows } })));
}

bool TWebUsers::LastAdministrator(const QString &name, bool *ok) const
{
    // ok reports whether the table could be read; the count is made over whatever list Users
    // returned.
    const QList<TWebUserTable::TListedUser> users = TWebUserTable(FHub.DataModule().Database()).Users(ok);
    int administrators = 0;
    bool isAdministrator = false;
    for (const TWebUserTable::TListedUser &user : users) {
        // A user whose role is unknown counts as no administrator.
        if (user.Role == wrAdministrator) {
            ++administrators;
            isAdministrator = isAdministrator || user.Name == name;
        }
    }
    // With administrators A and B neither is last; with A alone, A is, and any non-administrator
    // name gives false.
    return isAdministrator && administrators == 1;
}

void TWebUsers::Hash(const QString &password, std::function<void(const QString &hash)> done)
{
    // The QPointer lets the pool task see whether the object is gone before it posts the result.
    QPointer<TWebUsers> self(this);
    FPool.start([self, password, done = std::move(done)] {
        const QString hash = TAdminLock::HashPassword(password);
        // done runs queued on the object's thread, so the table and sessions are touched only
        // there, and it does not run once the object is destroyed.
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [done, hash] { done(hash); }, Qt::QueuedConnection);
    });
}

void TWebUsers::Create(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    const std::optional<QJsonObject> body = BodyObject(request);
    if (!body) {
        reply(TWebReply::Error(400, QStringLiteral("the body must be a JSON object")));
        return;
    }
    // Every key is checked before any value, so a body with a misspelt field is refused whole; the
    // key in the message is cut to 50 characters.
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (it.key() != QLatin1String("name") && it.key() != QLatin1String("role")
            && it.key() != QLatin1String("password")) {
            reply(TWebReply::Error(400, QStringLiteral("unknown field: %1").arg(it.key().left(50))));
            return;
        }
    }
    const QString name = body->value(QStringLiteral("name")).toString();
    if (!TWebUserTable::ValidName(name)) {
        reply(TWebReply::Error(400,
            QStringLiteral("name must be 1 to %1 letters, digits, '.', '_', '-' or '@'")
                .arg(TWebUserTable::MAX_NAME_LENGTH)));
        return;
    }
    const std::optional<TWebRole> role = WebRoleFromText(body->value(QStringLiteral("role")).toString());
    if (!role) {
        reply(TWebReply::Error(400, QStringLiteral("role must be \"viewer\", \"manager\" or \"administrator\"")));
        return;
    }
    if (const QString error = PasswordError(body->value(QStringLiteral("password"))); !error.isEmpty()) {
        reply(TWebReply::Error(400, error));
        return;
    }
    // This lookup answers a taken name with 409 before the hash is made; AddUser reports ucExists
    // again when the name was taken meanwhile.
    if (TWebUserTable(FHub.DataModule().Database()).Find(name)) {
        reply(TWebReply::Error(409, QStringLiteral("a user of that name exists")));
        return;
    }
    // User, peer and role are copied because the callback runs after this method has returned and
    // its references are no longer held.
    const QString user = session.User;
    const QHostAddress peer = request.Peer;
    const TWebRole newRole = *role;
    Hash(body->value(QStringLiteral("password")).toString(),
        [this, name, newRole, user, peer, reply](const QString &hash) {
            QString error;
            // Both ucMissing and ucFailed mean no row was written and answer 500.
            switch (TWebUserTable(FHub.DataModule().Database()).AddUser(name, newRole, hash, &error)) {
            case TWebUserTable::ucDone:
                break;
            case TWebUserTable::ucExists:
                reply(TWebReply::Error(409, QStringLiteral("a user of that name exists")));
                return;
            case TWebUserTable::ucMissing:
            case TWebUserTable::ucFailed:
                reply(TWebReply::Error(500, QStringLiteral("the user could not be stored")));
                return;
            }
            // The audit records the new user with an empty old value and the role as new value;
            // the answer is 201 with name and role, never the password.
            WriteWebAudit(FHub, user, peer, QStringLiteral("user ") + name, QString(), WebRoleText(newRole));
            reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("name"), name },
                                      { QStringLiteral("role"), WebRoleText(newRole) } }),
                201));
        });
}

void TWebUsers::Change(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    const QString name = NameOf(request);
    if (name.isEmpty()) {
        reply(TWebReply::Error(400, QStringLiteral("no valid user name in the path")));
        return;
    }
    const std::optional<QJsonObject> body = BodyObject(request);
    // An empty object is refused, so a PUT names a role, a password or both.
    if (!body || body->isEmpty()) {
        reply(TWebReply::Error(400, QStringLiteral("the body must be a JSON object with role and/or password")));
        return;
    }
    std::optional<TWebRole> role;
    // Each key is checked in turn; a role value is kept, a password only checked here and read
    // again from the body when it is hashed.
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (it.key() == QLatin1String("role")) {
            role = WebRoleFromText(it->toString());
            if (!role) {
                reply(
                    TWebReply::Error(400, QStringLiteral("role must be \"viewer\", \"manager\" or \"administrator\"")));
                return;
            }
        } else if (it.key() == QLatin1String("password")) {
            if (const QString error = PasswordError(*it); !error.isEmpty()) {
                reply(TWebReply::Error(400, error));
                return;
            }
        } else {
            reply(TWebReply::Error(400, QStringLiteral("unknown field: %1").arg(it.key().left(50))));
            return;
        }
    }
    TWebUserTable table(FHub.DataModule().Database());
    const std::optional<TWebUserRow> row = table.Find(name);
    if (!row) {
        reply(TWebReply::Error(404, QStringLiteral("no such user")));
        return;
    }
    bool ok = false;
    // Only demoting is guarded; setting administrator on anyone passes without counting.
    if (role && *role != wrAdministrator && LastAdministrator(name, &ok)) {
        reply(TWebReply::Error(409, QStringLiteral("the last administrator cannot be demoted")));
        return;
    }
    const QString user = session.User;
    const QHostAddress peer = request.Peer;
    // The old role text is taken now for the audit, before SetRole changes the row.
    const QString oldRole = row->Role ? WebRoleText(*row->Role) : QStringLiteral("unknown");
    // finish does the writes once the hash is known; an empty hash means no password was given, so
    // only the role part runs.
    const auto finish = [this, name, role, oldRole, user, peer, reply](const QString &hash) {
        TWebUserTable table(FHub.DataModule().Database());
        QString error;
        if (role) {
            // Checked again: another change may have come in while the hash was made.
            bool ok = false;
            if (*role != wrAdministrator && LastAdministrator(name, &ok)) {
                reply(TWebReply::Error(409, QStringLiteral("the last administrator cannot be demoted")));
                return;
            }
            const TWebUserTable::TChange result = table.SetRole(name, *role, &error);
            if (result != TWebUserTable::ucDone) {
                reply(result == TWebUserTable::ucMissing
                        ? TWebReply::Error(404, QStringLiteral("no such user"))
                        : TWebReply::Error(500, QStringLiteral("the role could not be stored")));
                return;
            }
            // The live sessions take the new role for their next request; the audit row is written
            // only when the role text changed, so setting viewer on a viewer leaves none.
            FSessions.SetRole(name, *role);
            if (oldRole != WebRoleText(*role))
                WriteWebAudit(FHub, user, peer, QStringLiteral("user ") + name + QStringLiteral(" role"), oldRole,
                    WebRoleText(*role));
        }
        if (!hash.isEmpty()) {
            const TWebUserTable::TChange result = table.SetPasswordHash(name, hash, &error);
            if (result != TWebUserTable::ucDone) {
                reply(result == TWebUserTable::ucMissing
                        ? TWebReply::Error(404, QStringLiteral("no such user"))
                        : TWebReply::Error(500, QStringLiteral("the password could not be stored")));
                return;
            }
            // Whoever was logged in with the old password is not any more.
            FSessions.RemoveUser(name);
            // The audit shows only "(set)" and "(changed)", never the password or its hash.
            WriteWebAudit(FHub, user, peer, QStringLiteral("user ") + name + QStringLiteral(" password"),
                QStringLiteral("(set)"), QStringLiteral("(changed)"));
        }
        // The role in the answer is read back from the table, so it shows what was stored.
        const std::optional<TWebUserRow> now = table.Find(name);
        reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("name"), name },
            { QStringLiteral("role"), now && now->Role ? WebRoleText(*now->Role) : QStringLiteral("unknown") } })));
    };
    // A present password was checked above as a non-empty string, so the hash given to finish is
    // not empty in this branch.
    if (body->contains(QStringLiteral("password")))
        Hash(body->value(QStringLiteral("password")).toString(), finish);
    else
        finish(QString());
}

void TWebUsers::Remove(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    const QString name = NameOf(request);
    if (name.isEmpty()) {
        reply(TWebReply::Error(400, QStringLiteral("no valid user name in the path")));
        return;
    }
    TWebUserTable table(FHub.DataModule().Database());
    const std::optional<TWebUserRow> row = table.Find(name);
    if (!row) {
        reply(TWebReply::Error(404, QStringLiteral("no such user")));
        return;
    }
    bool ok = false;
    // With a single administrator, removing that one is refused with 409; any other user, or an
    // administrator with another beside it, may go.
    if (LastAdministrator(name, &ok)) {
        reply(TWebReply::Error(409, QStringLiteral("the last administrator cannot be removed")));
        return;
    }
    QString error;
    // ucMissing here means the row went between Find and RemoveUser and answers 404; any other
    // failure is 500.
    const TWebUserTable::TChange result = table.RemoveUser(name, &error);
    if (result == TWebUserTable::ucMissing) {
        reply(TWebReply::Error(404, QStringLiteral("no such user")));
        return;
    }
    if (result != TWebUserTable::ucDone) {
        reply(TWebReply::Error(500, QStringLiteral("the user could not be removed")));
        return;
    }
    // The audit keeps the role the user had as its old value.
    FSessions.RemoveUser(name);
    WriteWebAudit(FHub, session.User, request.Peer, QStringLiteral("user ") + name,
        row->Role ? WebRoleText(*row->Role) : QStringLiteral("unknown"), QStringLiteral("(removed)"));
    reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("ok"), true } })));
}
