/*
 * Dispatches the web server's requests: the constructor creates the parts, each adding routes to
 * one list through Route, and turns overview and settings changes into published events. Handle
 * answers login and texts without a session and non-API paths as pages; for API paths it checks,
 * in this order, known path (404), session (401), method (405), CSRF token on non-GET (403) and
 * role (403), then calls the handler with a copy of the session.
 */
#include "WebApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AppContext.h"
#include "Database.h"
#include "Hub.h"
#include "SettingsFacade.h"
#include "WebAuditTable.h"
#include "WebBackup.h"
#include "WebEvents.h"
#include "WebHealth.h"
#include "WebLogin.h"
#include "WebOrders.h"
#include "WebOverview.h"
#include "WebPages.h"
#include "WebRecords.h"
#include "WebReports.h"
#include "WebSerialPort.h"
#include "WebSettings.h"
#include "WebStock.h"
#include "WebTexts.h"
#include "WebUnits.h"
#include "WebUsers.h"

namespace {

// POST to this path is the login and is handled in Handle before any session lookup; GET and
// DELETE are ordinary routes.
const QString SESSION_PATH = QStringLiteral("/api/session");
// The login page needs its texts before anybody has logged in.
const QString TEXTS_PATH = QStringLiteral("/api/texts");

QByteArray Compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

TWebApi::TWebApi(THub &hub, bool https, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FLogin(new TWebLogin(hub, FSessions, https, this))
    , FOverview(new TWebOverview(hub, this))
    , FEvents(new TWebEvents(FSessions, this))
    , FRecords(new TWebRecords(hub, this))
    , FSettings(std::make_unique<TWebSettings>(hub))
{
    // The lambda asks the hub for the database on each call rather than holding one.
    FSessions.SetDatabase([&hub] { return hub.DataModule().Database(); });
    connect(FOverview, &TWebOverview::Changed, this, [this] {
        // Nobody listening: nothing to build.
        if (FEvents->Count() > 0)
            FEvents->Publish("overview", FOverview->Compact());
    });
    // A change from the window or from another browser reaches every page.
    TSettingsFacade &settings = hub.Settings();
    // Every settings event carries the full settings JSON and wrManager, the same role GET
    // /api/settings requires.
    const auto settingsChanged = [this] { FEvents->Publish("settings", Compact(FSettings->Json()), wrManager); };
    connect(&settings, &TSettingsFacade::ReleaseModeChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::TransferChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::DeleteAfterDispensingChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::Tarvex1000Changed, this, settingsChanged);
    connect(&settings, &TSettingsFacade::AutoRestartChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::SoftwareChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::WebServiceConnectionChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::ImportFolderChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::UdpActiveChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::UdpPortChanged, this, settingsChanged);
    connect(&settings, &TSettingsFacade::BackupFolderChanged, this, settingsChanged);
    // Handle keeps the last route whose path and method both match, so a part registered later
    // with the same method and path would take over one registered earlier.
    AddRoutes();
    FUsers = new TWebUsers(hub, FSessions, this);
    FUsers->AddRoutes(*this);
    FUnits = new TWebUnits(hub, this);
    FUnits->AddRoutes(*this);
    FHealth = new TWebHealth(hub, this);
    FHealth->AddRoutes(*this);
    FBackup = new TWebBackup(hub, *FEvents, this);
    FBackup->AddRoutes(*this);
    FSerialPort = new TWebSerialPort(hub, this);
    FSerialPort->AddRoutes(*this);
    connect(FSerialPort, &TWebSerialPort::Changed, this, settingsChanged);
    // The orders, reports and stock parts below live as children of this object and are kept in no
    // member.
    FRecords->AddRoutes(*this);
    (new TWebOrders(hub, this))->AddRoutes(*this);
    (new TWebReports(hub, this))->AddRoutes(*this);
    (new TWebStock(hub, this))->AddRoutes(*this);
    // Runs last, after its Changed handler is connected; with no event stream open yet, that
    // handler publishes nothing.
    FOverview->Refresh();
}

TWebApi::~TWebApi() = default;

// No check for duplicates; Handle decides which matching route wins.
void TWebApi::Route(const QByteArray &method, const QString &path, TWebRole role, THandler handler)
{
    FRoutes.append({ method, path, role, std::move(handler) });
}

// A path ending in "/" is a prefix route needing at least one more character: "/api/x/" matches
// "/api/x/7" but not "/api/x/" itself; any other path must match exactly.
bool TWebApi::TRoute::Matches(const QString &path) const
{
    if (Path.endsWith(QLatin1Char('/')))
        return path.size() > Path.size() && path.startsWith(Path);
    return path == Path;
}

// For path "/api/x/7" and prefix "/api/x/" this gives "7"; a path without the prefix gives an
// empty string.
QString TWebApi::PathRest(const TWebRequest &request, const QString &prefix)
{
    return request.Path.startsWith(prefix) ? request.Path.mid(prefix.size()) : QString();
}

void TWebApi::AddRoutes()
{
    // Reading the session and the overview needs wrViewer, reading settings wrManager, changing
    // settings and reading the audit wrAdministrator.
    Route("GET", SESSION_PATH, wrViewer,
        [](const TWebRequest &, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            reply(TWebReply::Json(QJsonDocument(TWebLogin::SessionJson(session))));
        });
    Route("DELETE", SESSION_PATH, wrViewer,
        [this](const TWebRequest &, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            reply(FLogin->Logout(session));
        });
    Route("GET", QStringLiteral("/api/overview"), wrViewer,
        [this](const TWebRequest &, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) {
            TWebReply answer;
            answer.Body = FOverview->Compact();
            reply(answer);
        });
    // The reply function is not called: the socket goes to the events part with the session id and
    // the current overview text under "overview".
    Route("GET", QStringLiteral("/api/events"), wrViewer,
        [this](const TWebRequest &, const TWebSession &session, QTcpSocket *socket, const TReplyFunction &) {
            FEvents->Add(socket, session.Id, "overview", FOverview->Compact());
        });
    Route("GET", QStringLiteral("/api/settings"), wrManager,
        [this](const TWebRequest &, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) {
            reply(TWebReply::Json(QJsonDocument(FSettings->Json())));
        });
    Route("PUT", QStringLiteral("/api/settings"), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            PutSettings(request, session, reply);
        });
    Route("GET", QStringLiteral("/api/audit"), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) {
            GetAudit(request, reply);
        });
}

void TWebApi::Handle(const TWebRequest &request, QTcpSocket *socket, const TReplyFunction &reply)
{
    const bool api = request.Path.startsWith(QLatin1String("/api/"));
    // Login and texts come before the session lookup because both must work without a cookie.
    if (api && request.Method == "POST" && request.Path == SESSION_PATH) {
        FLogin->Login(request, reply);
        return;
    }
    if (api && request.Method == "GET" && request.Path == TEXTS_PATH) {
        GetTexts(request, reply);
        return;
    }
    const TWebSession *session = FSessions.Find(request.Cookie(TWebLogin::COOKIE));
    // Paths outside /api/ are pages: only GET is allowed, and Serve is told whether a session was
    // found for the cookie.
    if (!api) {
        if (request.Method != "GET") {
            reply(TWebReply::Error(405, QStringLiteral("method not allowed")));
            return;
        }
        reply(TWebPages::Serve(request.Path, session != nullptr));
        return;
    }

    const TRoute *route = nullptr;
    bool pathKnown = false;
    // pathKnown records that some route has this path under any method; route ends as the last one
    // that also has this method.
    for (const TRoute &candidate : std::as_const(FRoutes)) {
        if (!candidate.Matches(request.Path))
            continue;
        pathKnown = true;
        if (candidate.Method == request.Method)
            route = &candidate;
    }
    // The order of checks decides the status: an unknown path gives 404 even without login, and
    // PUT /api/overview from a logged-in user gives 405 because that path exists only for GET.
    if (!pathKnown && request.Path != SESSION_PATH) {
        reply(TWebReply::Error(404, QStringLiteral("no such resource")));
        return;
    }
    if (session == nullptr) {
        reply(TWebReply::Error(401, QStringLiteral("login required")));
        return;
    }
    if (route == nullptr) {
        reply(TWebReply::Error(405, QStringLiteral("method not allowed")));
        return;
    }
    // Every method but GET must repeat the session's token in the x-csrf-token header; this is
    // checked before the role.
    if (request.Method != "GET" && !TWebSessions::SameToken(request.Header("x-csrf-token"), session->Csrf)) {
        reply(TWebReply::Error(403, QStringLiteral("missing or wrong CSRF token")));
        return;
    }
    // Roles are compared by their order as values: a session below the route's role is refused
    // with the name of its own role.
    if (session->Role < route->Role) {
        reply(TWebReply::Error(403, QStringLiteral("not allowed for the role %1").arg(WebRoleText(session->Role))));
        return;
    }
    // The handler may end the session (logout): it gets a copy.
    const TWebSession copy = *session;
    route->Handler(request, copy, socket, reply);
}

// Only a JSON object is accepted; a status other than 200 from Apply is passed on with its error,
// and success answers with the settings as they now stand.
void TWebApi::PutSettings(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.Body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reply(TWebReply::Error(400, QStringLiteral("the body must be a JSON object")));
        return;
    }
    const TWebSettings::TResult result = FSettings->Apply(document.object(), session.User, request.Peer);
    if (result.Status != 200) {
        reply(TWebReply::Error(result.Status, result.Error));
        return;
    }
    reply(TWebReply::Json(QJsonDocument(FSettings->Json())));
}

void TWebApi::GetAudit(const TWebRequest &request, const TReplyFunction &reply)
{
    // No limit item gives 100; "limit=0", "limit=abc" or a value above READ_MAX gives 400.
    int limit = 100;
    if (request.Query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        limit = request.Query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < 1 || limit > TWebAuditTable::READ_MAX) {
            reply(TWebReply::Error(
                400, QStringLiteral("limit must be a number from 1 to %1").arg(TWebAuditTable::READ_MAX)));
            return;
        }
    }
    bool ok = false;
    // A failed read of the audit table is answered 503 rather than with an empty list.
    const QList<TWebAuditEntry> entries = TWebAuditTable(FHub.DataModule().Database()).Read(limit, &ok);
    if (!ok) {
        reply(TWebReply::Error(503, QStringLiteral("the audit log cannot be read")));
        return;
    }
    QJsonArray rows;
    for (const TWebAuditEntry &entry : entries) {
        rows.append(QJsonObject { { QStringLiteral("id"), entry.Id },
            { QStringLiteral("time"), entry.Time.toString(Qt::ISODate) }, { QStringLiteral("user"), entry.User },
            { QStringLiteral("address"), entry.Address }, { QStringLiteral("what"), entry.What },
            { QStringLiteral("old"), entry.OldValue }, { QStringLiteral("new"), entry.NewValue } });
    }
    reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("entries"), rows } })));
}

void TWebApi::GetTexts(const TWebRequest &request, const TReplyFunction &reply)
{
    // Without lang the texts are English; an unknown language gives 400, a known one is read from
    // DirUserSpeechFiles.
    const QString language = request.Query.hasQueryItem(QStringLiteral("lang"))
        ? request.Query.queryItemValue(QStringLiteral("lang"))
        : QStringLiteral("english");
    if (!TWebTexts::KnownLanguage(language)) {
        reply(TWebReply::Error(400, QStringLiteral("lang must be english, german, spanish or custom")));
        return;
    }
    reply(TWebReply::Json(QJsonDocument(TWebTexts::Json(FHub.Context().Paths().DirUserSpeechFiles, language))));
}
