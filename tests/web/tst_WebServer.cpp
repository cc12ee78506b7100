/*
 * Drives the web server of a composed hub end to end over loopback HTTP. Before each test function
 * and each data row, init builds a fresh rig on its own data folder, enables the web part, adds
 * one administrator and one viewer, and starts the hub with the server waiting for it; cleanup
 * drops client, server and rig in that order. Requests go through TWebClient, which keeps the
 * session cookie and CSRF token between calls, or through raw QTcpSocket and QNetworkAccessManager
 * where a test must control the bytes, the TLS setup or a stream. Each outcome is checked on
 * several sides: the HTTP answer, the hub's live settings, the INI file and the audit log read
 * back over /api/audit.
 */
#include <QJsonArray>
#include <QNetworkCookie>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "Hub.h"
#include "HubRig.h"
#include "IniFile.h"
#include "OverviewState.h"
#include "ReleaseMode.h"
#include "SettingsFacade.h"
#include "WebClient.h"
#include "WebRig.h"
#include "WebServer.h"
#include "WebUserTable.h"

// The web interface on a composed hub with a real data folder, spoken to over
// HTTP on 127.0.0.1 as a browser does: sessions, roles, CSRF, lockout, the
// size limit and the settings that reach the hub and its audit log.
class TestWebServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Each _data slot fills a QTest table, and Qt Test runs the slot of the same name once per
    // row, with init and cleanup around every row, so no row sees another row's session, lockout
    // or settings.
    void withoutSessionNothingButTheLogin_data();
    void withoutSessionNothingButTheLogin();
    void login_data();
    void login();
    void sixthAttemptIsLockedForUserAndAddress();
    void changeWithoutCsrfTokenIsRefused_data();
    void changeWithoutCsrfTokenIsRefused();
    void viewerMayNotChangeSettings();
    void administratorChangesReleaseModeWithAuditRow();
    void invalidSettingsStoreNothing_data();
    void invalidSettingsStoreNothing();
    void bodyOverLimitIsRefused_data();
    void bodyOverLimitIsRefused();
    void oversizedRequestIsCutOffWhileArriving();
    void logoutEndsTheSession();
    void answersCarrySecurityHeaders();
    void liveStreamPushesOverviewAndSettings();
    void connectionsBeyondTheBoundGet503();
    void refusedConfigurationServesNothing_data();
    void refusedConfigurationServesNothing();
    void httpsWithCertificateAndKey();
    void pageTextsComeFromTheLanguageFiles_data();
    void pageTextsComeFromTheLanguageFiles();
    void sessionOutlivesARestartOfTheProgram_data();
    void sessionOutlivesARestartOfTheProgram();

private:
    // Builds the hub on the rig and starts it with a server attached; true only if the hub started
    // and the server is serving.
    bool StartWeb();
    // Needs the hub destroyed first, because the statement opens the database file directly.
    bool ExecOnFile(const QString &sql);
    // Yields -1 on any failure, so a comparison with an expected count fails instead of passing by
    // chance.
    int AuditRows();

    // Owns the data folder and the hub; the server and client below refer to the hub or its port,
    // so they are reset before it.
    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TWebServer> FWeb;
    std::unique_ptr<TWebClient> FClient;
};

int TestWebServer::AuditRows()
{
    // A client of its own with an empty cookie jar, so the caller's FClient keeps its session and
    // token untouched.
    TWebClient admin(FWeb->Port());
    if (admin.Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status != 200)
        return -1;
    const TWebClient::TAnswer answer = admin.Send("GET", QStringLiteral("/api/audit"));
    // Counts the entries in the JSON answer; a refused audit request, such as one from a viewer,
    // also gives -1.
    return answer.Status == 200 ? answer.Json.value(QStringLiteral("entries")).toArray().size() : -1;
}

// Started as the programs start it: when the hub is ready.
bool TestWebServer::StartWeb()
{
    THub &hub = FRig->Create();
    // The server is made before FRig->Start(), so it is already waiting when the hub becomes
    // ready; Serving() is only checked after Start has returned.
    FWeb = WebRig::ServeWhenReady(hub);
    return FRig->Start() && FWeb->Serving();
}

// One statement on the folder's database while no hub has it open.
bool TestWebServer::ExecOnFile(const QString &sql)
{
    bool ok = false;
    {
        // A named connection keeps this apart from Qt's default connection and from any connection
        // the hub uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("web-file"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        // ok stays false if the file cannot be opened or the statement fails, e.g. on a missing
        // table.
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    // Called after the inner block has ended, because Qt's removeDatabase leaves the connection in
    // place while a QSqlDatabase object for it still exists.
    QSqlDatabase::removeDatabase(QStringLiteral("web-file"));
    return ok;
}

void TestWebServer::init()
{
    FRig = std::make_unique<THubRig>();
    QVERIFY(FRig->Setup(QString(), 0));
    QVERIFY(WebRig::Enable(*FRig));
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("admin"), wrAdministrator, QStringLiteral("admin secret")));
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("viewer"), wrViewer, QStringLiteral("viewer secret")));
    QVERIFY(StartWeb());
    // Port 0 would mean nothing is listening; the expected URL shows that without a certificate in
    // the INI file the server speaks plain HTTP on 127.0.0.1.
    QVERIFY(FWeb->Port() != 0);
    QCOMPARE(FWeb->Url(), QStringLiteral("http://127.0.0.1:%1/").arg(FWeb->Port()));
    // The client starts without a session; each test that needs one logs in itself.
    FClient = std::make_unique<TWebClient>(FWeb->Port());
}

void TestWebServer::cleanup()
{
    FClient.reset();
    FWeb.reset();
    FRig.reset();
}

// Without a session the API and the page scripts answer 401, an HTML page redirects to the login
// with 303, the login's own files, the style and the texts are open, and unknown API paths or
// files that are not pages give 404.
void TestWebServer::withoutSessionNothingButTheLogin_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("overview") << QByteArray("GET") << "/api/overview" << 401;
    QTest::newRow("settings") << QByteArray("GET") << "/api/settings" << 401;
    QTest::newRow("settings change") << QByteArray("PUT") << "/api/settings" << 401;
    QTest::newRow("audit") << QByteArray("GET") << "/api/audit" << 401;
    QTest::newRow("events") << QByteArray("GET") << "/api/events" << 401;
    QTest::newRow("session") << QByteArray("GET") << "/api/session" << 401;
    QTest::newRow("logout") << QByteArray("DELETE") << "/api/session" << 401;
    QTest::newRow("page script") << QByteArray("GET") << "/overview.js" << 401;
    QTest::newRow("page to login") << QByteArray("GET") << "/settings.html" << 303;
    QTest::newRow("login page") << QByteArray("GET") << "/login.html" << 200;
    QTest::newRow("login script") << QByteArray("GET") << "/login.js" << 200;
    QTest::newRow("style") << QByteArray("GET") << "/app.css" << 200;
    QTest::newRow("unknown api") << QByteArray("GET") << "/api/nothing" << 404;
    QTest::newRow("texts script") << QByteArray("GET") << "/texts.js" << 200;
    QTest::newRow("texts") << QByteArray("GET") << "/api/texts" << 200;
    QTest::newRow("shared script") << QByteArray("GET") << "/common.js" << 401;
    QTest::newRow("not a page") << QByteArray("GET") << "/web.qrc" << 404;
}

void TestWebServer::withoutSessionNothingButTheLogin()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    // Only the PUT row carries a body; the empty object alone would be refused with 400, as
    // invalidSettingsStoreNothing shows, so the 401 proves the session check comes first.
    const TWebClient::TAnswer answer = FClient->Send(method, path, method == "PUT" ? QByteArray("{}") : QByteArray());
    QCOMPARE(answer.Status, status);
    // Every 401 carries a JSON object with a non-empty error text for the page to show.
    if (status == 401)
        QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
    if (status == 303)
        QCOMPARE(answer.Header("Location"), QByteArray("/login.html"));
}

void TestWebServer::login_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // The wrong password differs from the right one only in the case of its last letter, so the
    // comparison must be case sensitive.
    QTest::newRow("right") << QByteArray(R"({"user":"admin","password":"admin secret"})") << 200;
    QTest::newRow("wrong password") << QByteArray(R"({"user":"admin","password":"admin secreT"})") << 401;
    QTest::newRow("unknown user") << QByteArray(R"({"user":"nobody","password":"admin secret"})") << 401;
    QTest::newRow("empty password") << QByteArray(R"({"user":"admin","password":""})") << 401;
    // A body that is not JSON, or a password that is not a string, counts as a malformed request
    // (400) rather than failed credentials (401).
    QTest::newRow("not json") << QByteArray("user=admin&password=admin") << 400;
    QTest::newRow("password not text") << QByteArray(R"({"user":"admin","password":1})") << 400;
}

void TestWebServer::login()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Sent raw rather than through Login, so the body goes out exactly as the row gives it.
    const TWebClient::TAnswer answer = FClient->Send("POST", QStringLiteral("/api/session"), body);
    QCOMPARE(answer.Status, status);
    const QByteArray cookie = answer.Header("Set-Cookie");
    if (status != 200) {
        QVERIFY(cookie.isEmpty());
        QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
        // A failed login must leave the client without a session, not just without a new cookie.
        QCOMPARE(FClient->Send("GET", QStringLiteral("/api/overview")).Status, 401);
        return;
    }
    // The cookie is not readable from page script and is not sent along with requests started from
    // other sites.
    QVERIFY2(cookie.startsWith("tvx_session="), cookie.constData());
    QVERIFY(cookie.contains("HttpOnly"));
    QVERIFY(cookie.contains("SameSite=Strict"));
    QCOMPARE(answer.Json.value(QStringLiteral("role")).toString(), QStringLiteral("administrator"));
    // The token in the login answer is 64 characters long; later changes must send it back in the
    // X-CSRF-Token header.
    QCOMPARE(answer.Json.value(QStringLiteral("csrf")).toString().size(), 64);
    const TWebClient::TAnswer overview = FClient->Send("GET", QStringLiteral("/api/overview"));
    QCOMPARE(overview.Status, 200);
    // The overview's shape as the pages expect it: controllers as an array, dms as an object.
    QVERIFY(overview.Json.value(QStringLiteral("controllers")).isArray());
    QVERIFY(overview.Json.value(QStringLiteral("dms")).isObject());
}

void TestWebServer::sixthAttemptIsLockedForUserAndAddress()
{
    // Five failed attempts are each answered with a plain 401.
    for (int attempt = 1; attempt <= 5; ++attempt)
        QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("guess %1").arg(attempt)).Status, 401);
    // The right password no longer helps, for that name and from that address.
    const TWebClient::TAnswer locked = FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret"));
    QCOMPARE(locked.Status, 429);
    // Retry-After gives the waiting time in seconds and must be positive.
    QVERIFY(locked.Header("Retry-After").toInt() > 0);
    QVERIFY(locked.Header("Set-Cookie").isEmpty());
    // The viewer never failed, yet is refused as well: the address by itself is enough to lock
    // out.
    QCOMPARE(FClient->Login(QStringLiteral("viewer"), QStringLiteral("viewer secret")).Status, 429);
}

void TestWebServer::changeWithoutCsrfTokenIsRefused_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::newRow("missing") << QByteArray();
    // A well-formed token of the real length but the wrong value, and below a token far shorter
    // than the real one.
    QTest::newRow("wrong") << QByteArray(64, 'a');
    QTest::newRow("cut") << QByteArray("0");
}

void TestWebServer::changeWithoutCsrfTokenIsRefused()
{
    QFETCH(QByteArray, token);
    QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status, 200);
    QList<QPair<QByteArray, QByteArray>> headers;
    // The missing row sends no header at all rather than an empty one.
    if (!token.isEmpty())
        headers.append({ "X-CSRF-Token", token });
    // Send goes out with the row's headers only; the 403 expected for the missing row shows that
    // Send adds no stored token.
    const TWebClient::TAnswer answer =
        FClient->Send("PUT", QStringLiteral("/api/settings"), R"({"releaseMode":"refuseAll"})", headers);
    QCOMPARE(answer.Status, 403);
    // Neither the hub's live settings nor the INI file may show the refused change.
    QCOMPARE(FRig->Hub().Settings().ReleaseMode(), rmAllowAll);
    QCOMPARE(ReadReleaseMode(FRig->Ini()), rmAllowAll);
    // A logout is a change as well.
    QCOMPARE(FClient->Send("DELETE", QStringLiteral("/api/session"), {}, headers).Status, 403);
    // The refused logout left the session alive.
    QCOMPARE(FClient->Send("GET", QStringLiteral("/api/session")).Status, 200);
    // Refused requests leave no audit row.
    QCOMPARE(AuditRows(), 0);
}

void TestWebServer::viewerMayNotChangeSettings()
{
    QCOMPARE(FClient->Login(QStringLiteral("viewer"), QStringLiteral("viewer secret")).Status, 200);
    // A viewer may not even read the settings or the audit log.
    QCOMPARE(FClient->Send("GET", QStringLiteral("/api/settings")).Status, 403);
    QCOMPARE(FClient->Send("GET", QStringLiteral("/api/audit")).Status, 403);
    // Change carries the viewer's valid token, so the 403 comes from the role and not from CSRF.
    const TWebClient::TAnswer answer = FClient->Change("PUT", QStringLiteral("/api/settings"), R"({"tvx1000":true})");
    QCOMPARE(answer.Status, 403);
    QVERIFY(!FRig->Hub().Settings().Tarvex1000());
    QCOMPARE(AuditRows(), 0);
}

void TestWebServer::administratorChangesReleaseModeWithAuditRow()
{
    QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status, 200);
    // Counts announcements from the settings facade, so a change must go through it and not only
    // into the file.
    QSignalSpy announced(&FRig->Hub().Settings(), &TSettingsFacade::ReleaseModeChanged);
    const TWebClient::TAnswer answer =
        FClient->Change("PUT", QStringLiteral("/api/settings"), R"({"releaseMode":"refuseAll","tvx1000":true})");
    QCOMPARE(answer.Status, 200);
    QCOMPARE(answer.Json.value(QStringLiteral("releaseMode")).toString(), QStringLiteral("refuseAll"));
    QCOMPARE(FRig->Hub().Settings().ReleaseMode(), rmRefuseAll);
    QCOMPARE(ReadReleaseMode(FRig->Ini()), rmRefuseAll);
    // Exactly one announcement for the release mode.
    QCOMPARE(announced.count(), 1);
    QVERIFY(FRig->Hub().Settings().Tarvex1000());

    const TWebClient::TAnswer audit = FClient->Send("GET", QStringLiteral("/api/audit"));
    QCOMPARE(audit.Status, 200);
    const QJsonArray entries = audit.Json.value(QStringLiteral("entries")).toArray();
    // Two rows, one for each changed setting.
    QCOMPARE(entries.size(), 2);
    QJsonObject release;
    // The loop finds the release-mode row by its what field, so the test does not depend on the
    // order of entries.
    for (const QJsonValue &entry : entries) {
        if (entry.toObject().value(QStringLiteral("what")).toString() == QStringLiteral("releaseMode"))
            release = entry.toObject();
    }
    QCOMPARE(release.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    QCOMPARE(release.value(QStringLiteral("old")).toString(), QStringLiteral("allowAll"));
    QCOMPARE(release.value(QStringLiteral("new")).toString(), QStringLiteral("refuseAll"));
    // The client's address as the server saw it; all test traffic comes over loopback.
    QCOMPARE(release.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1"));
    const QDateTime when = QDateTime::fromString(release.value(QStringLiteral("time")).toString(), Qt::ISODate);
    // ISO time within a minute of now, compared in UTC.
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTimeUtc())) < 60);

    // The same value again changes nothing and leaves no row.
    QCOMPARE(FClient->Change("PUT", QStringLiteral("/api/settings"), R"({"releaseMode":"refuseAll"})").Status, 200);
    QCOMPARE(AuditRows(), 2);
}

void TestWebServer::invalidSettingsStoreNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not json") << QByteArray("releaseMode=refuseAll");
    QTest::newRow("array") << QByteArray(R"(["refuseAll"])");
    // Rows: an empty object that changes nothing, an unknown mode, values of the wrong JSON type,
    // a key that is not a setting, and a valid release mode next to an invalid flag.
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("unknown mode") << QByteArray(R"({"releaseMode":"sometimes"})");
    QTest::newRow("mode as number") << QByteArray(R"({"releaseMode":2})");
    QTest::newRow("flag as text") << QByteArray(R"({"tvx1000":"yes"})");
    QTest::newRow("unknown key") << QByteArray(R"({"password":"x"})");
    // The flag is the number 1 and not true; the valid release mode in the same body must be
    // refused with it, so nothing is stored half.
    QTest::newRow("good then bad") << QByteArray(R"({"releaseMode":"refuseAll","tvx1000":1})");
}

void TestWebServer::invalidSettingsStoreNothing()
{
    QFETCH(QByteArray, body);
    QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status, 200);
    const TWebClient::TAnswer answer = FClient->Change("PUT", QStringLiteral("/api/settings"), body);
    QCOMPARE(answer.Status, 400);
    QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(FRig->Hub().Settings().ReleaseMode(), rmAllowAll);
    QCOMPARE(ReadReleaseMode(FRig->Ini()), rmAllowAll);
    QVERIFY(!FRig->Hub().Settings().Tarvex1000());
    // A refused change leaves no audit row either.
    QCOMPARE(AuditRows(), 0);
}

void TestWebServer::bodyOverLimitIsRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("settings") << QByteArray("PUT") << "/api/settings";
    QTest::newRow("login") << QByteArray("POST") << "/api/session";
}

void TestWebServer::bodyOverLimitIsRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // Logged in first, so the settings PUT passes the session and token checks and the 413 can
    // only come from the size.
    QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status, 200);
    // Valid JSON that would be taken if it were small.
    const QByteArray padding(TWebServer::MAX_BODY, ' ');
    const QByteArray body = R"({"releaseMode":"refuseAll","user":"admin","password":"admin secret"})" + padding;
    // Change also for the login row, so both rows are refused by size and not by anything else.
    const TWebClient::TAnswer answer = FClient->Change(method, path, body);
    QCOMPARE(answer.Status, 413);
    // The live setting is unchanged after the 413.
    QCOMPARE(FRig->Hub().Settings().ReleaseMode(), rmAllowAll);
    // Just below the bound is taken.
    const QByteArray small = R"({"releaseMode":"refuseAll"})" + QByteArray(TWebServer::MAX_BODY - 27, ' ');
    QCOMPARE(small.size(), TWebServer::MAX_BODY);
    QCOMPARE(FClient->Change("PUT", QStringLiteral("/api/settings"), small).Status, 200);
}

void TestWebServer::oversizedRequestIsCutOffWhileArriving()
{
    // Announces ten megabytes and sends a quarter of one: the answer comes
    // while the body still arrives, not after the server has kept it all.
    QTcpSocket socket;
    // A raw socket, because a client library would not announce a length it never sends.
    socket.connectToHost(QHostAddress::LocalHost, FWeb->Port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("PUT /api/settings HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Content-Length: 10000000\r\n\r\n");
    // 256 KiB, well below the announced 10,000,000 bytes.
    socket.write(QByteArray(256 * 1024, ' '));
    QByteArray answer;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // readAll inside qWaitFor runs with the event loop turning, so the answer collects as
            // it arrives, up to the blank line after the headers.
            answer += socket.readAll();
            return answer.contains("\r\n\r\n");
        },
        10000));
    QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(100).constData());
    // The server also closes the connection instead of reading the rest of the announced body.
    QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000));
    // The server goes on serving everybody else.
    QCOMPARE(FClient->Send("GET", QStringLiteral("/login.html")).Status, 200);
}

void TestWebServer::logoutEndsTheSession()
{
    QCOMPARE(FClient->Login(QStringLiteral("viewer"), QStringLiteral("viewer secret")).Status, 200);
    // Change sends the stored token, as a logout must.
    const TWebClient::TAnswer answer = FClient->Change("DELETE", QStringLiteral("/api/session"));
    QCOMPARE(answer.Status, 200);
    // Max-Age=0 tells the browser to drop the cookie at once.
    QVERIFY(answer.Header("Set-Cookie").contains("Max-Age=0"));
    // The stored session is gone on the server too, as the logged-out row of
    // sessionOutlivesARestartOfTheProgram shows with a replayed cookie.
    QCOMPARE(FClient->Send("GET", QStringLiteral("/api/overview")).Status, 401);
}

void TestWebServer::answersCarrySecurityHeaders()
{
    // A public page and a 401 from the API: refusals carry the headers too.
    for (const QString &path : { QStringLiteral("/login.html"), QStringLiteral("/api/overview") }) {
        const TWebClient::TAnswer answer = FClient->Send("GET", path);
        const QByteArray policy = answer.Header("Content-Security-Policy");
        QVERIFY2(policy.contains("frame-ancestors 'none'"), qPrintable(path));
        QVERIFY(policy.contains("script-src 'self'"));
        // Without unsafe-inline the policy blocks inline script, so pages must load all of it from
        // files.
        QVERIFY(!policy.contains("unsafe-inline"));
        QCOMPARE(answer.Header("X-Content-Type-Options"), QByteArray("nosniff"));
    }
    // No page carries script of its own.
    for (const QString &page : { QStringLiteral("/login.html") }) {
        const TWebClient::TAnswer answer = FClient->Send("GET", page);
        // Script is loaded by src only; an inline script block would be blocked by the policy
        // above.
        QVERIFY(answer.Body.contains("<script src="));
        QVERIFY(!answer.Body.contains("<script>"));
    }
}

void TestWebServer::liveStreamPushesOverviewAndSettings()
{
    QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status, 200);
    QNetworkRequest request(QUrl(FClient->Url(QStringLiteral("/api/events"))));
    // The client's own manager, so the session cookie goes with the stream request.
    std::unique_ptr<QNetworkReply> stream(FClient->Manager().get(request));
    QByteArray received;
    // readyRead collects what arrives in pieces, since one push may come in several reads.
    connect(stream.get(), &QNetworkReply::readyRead, this, [&] { received += stream->readAll(); });
    // Server-sent events: a first overview is pushed as soon as the stream opens, without waiting
    // for a change.
    QVERIFY(QTest::qWaitFor([&] { return received.contains("event: overview\ndata: {"); }, 10000));
    QCOMPARE(stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(stream->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/event-stream"));

    // A controller coming online reaches the open page without a reload.
    received.clear();
    // Raised on the hub directly; the push must carry controller address 3.
    FRig->Hub().Overview().ControllerOnlineChanged(3, 3, true);
    QVERIFY(QTest::qWaitFor([&] { return received.contains("\"adr\":3"); }, 10000));
    // So does a change of a setting, from wherever it came.
    FRig->Hub().Settings().SetTarvex1000(true);
    QVERIFY(QTest::qWaitFor(
        [&] { return received.contains("event: settings\ndata: {") && received.contains("\"tvx1000\":true"); }, 10000));

    // After the logout the stream ends at the next push.
    QCOMPARE(FClient->Change("DELETE", QStringLiteral("/api/session")).Status, 200);
    // Triggers the next push, which the server answers by ending the stream of the ended session.
    FRig->Hub().Settings().SetTarvex1000(false);
    QVERIFY(QTest::qWaitFor([&] { return stream->isFinished(); }, 10000));
}

void TestWebServer::connectionsBeyondTheBoundGet503()
{
    std::vector<std::unique_ptr<QTcpSocket>> open;
    // Exactly MAX_CONNECTIONS sockets, all still without a request.
    for (int i = 0; i < TWebServer::MAX_CONNECTIONS; ++i) {
        open.push_back(std::make_unique<QTcpSocket>());
        open.back()->connectToHost(QHostAddress::LocalHost, FWeb->Port());
    }
    // Waited for with the event loop running: the server accepts from it,
    // and more connections than the listen backlog holds would not complete
    // while this thread blocked.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(open.begin(), open.end(),
                [](const auto &socket) { return socket->state() == QAbstractSocket::ConnectedState; });
        },
        20000));
    // The server takes them over from its event loop; a request on the last
    // one shows that it has.
    QTcpSocket &last = *open.back();
    last.write("GET /login.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // An answer on the last socket means the server has taken it over and is still below its
    // bound.
    QVERIFY(QTest::qWaitFor([&] { return last.bytesAvailable() > 0; }, 10000));
    QVERIFY(last.readAll().startsWith("HTTP/1.1 200"));

    QTcpSocket extra;
    // One over the bound: TCP still connects, but the server answers 503 at once, before any
    // request is sent.
    extra.connectToHost(QHostAddress::LocalHost, FWeb->Port());
    QVERIFY(extra.waitForConnected(5000));
    QByteArray answer;
    QVERIFY(QTest::qWaitFor(
        [&] {
            answer += extra.readAll();
            return answer.contains("\r\n\r\n");
        },
        10000));
    QVERIFY2(answer.startsWith("HTTP/1.1 503"), answer.constData());

    // A closed connection makes room again.
    open.front()->disconnectFromHost();
    // The retry loop below is needed because the server learns of the close from its event loop,
    // not at once.
    open.front().reset();
    QVERIFY(QTest::qWaitFor([&] { return FClient->Send("GET", QStringLiteral("/login.html")).Status == 200; }, 10000));
}

void TestWebServer::refusedConfigurationServesNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("certFile");
    QTest::addColumn<QString>("keyFile");
    // Refused before anything is bound: no address of this machine is needed.
    QTest::newRow("plain on the network") << "192.0.2.10" << QString() << QString();
    QTest::newRow("certificate without key") << "127.0.0.1"
                                             << "/nonexistent/cert.pem" << QString();
    // Both names given, but neither file exists.
    QTest::newRow("unreadable certificate") << "127.0.0.1"
                                            << "/nonexistent/cert.pem"
                                            << "/nonexistent/key.pem";
}

void TestWebServer::refusedConfigurationServesNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, certFile);
    QFETCH(QString, keyFile);
    // The settings are written into the INI file before the server is built, since it reads them
    // when starting.
    const TIniFile ini = FRig->Ini();
    QVERIFY(ini.WriteString(QStringLiteral("WEB"), QStringLiteral("Address"), address));
    QVERIFY(ini.WriteString(QStringLiteral("WEB"), QStringLiteral("CertFile"), certFile));
    QVERIFY(ini.WriteString(QStringLiteral("WEB"), QStringLiteral("KeyFile"), keyFile));
    // A second server built directly on the running hub; the one from init keeps serving on its
    // own port.
    TWebServer web(FRig->Hub());
    QVERIFY(!web.Start());
    QVERIFY(!web.Serving());
    // A refused start leaves port 0 and no listening server attached.
    QCOMPARE(web.Port(), quint16(0));
    QVERIFY(web.servers().isEmpty());
}

void TestWebServer::httpsWithCertificateAndKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
            QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1") });
    // On failure the message shows openssl's error output, e.g. when the program is not installed.
    QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0, openssl.readAllStandardError().constData());
    const TIniFile ini = FRig->Ini();
    QVERIFY(ini.WriteString(QStringLiteral("WEB"), QStringLiteral("CertFile"), cert));
    QVERIFY(ini.WriteString(QStringLiteral("WEB"), QStringLiteral("KeyFile"), key));
    TWebServer web(FRig->Hub());
    QVERIFY(web.Start());
    // With certificate and key the URL changes to https; the address is still the default loopback
    // one.
    QCOMPARE(web.Url(), QStringLiteral("https://127.0.0.1:%1/").arg(web.Port()));

    // The browser trusts exactly this certificate; nothing is left unverified.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The CA list is replaced by this one certificate, so the handshake only succeeds if the
    // server presents it.
    tls.setCaCertificates(QSslCertificate::fromPath(cert));
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(web.Url() + QStringLiteral("api/session")));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        manager.post(request, QByteArrayLiteral(R"({"user":"admin","password":"admin secret"})")));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The reply may already be finished before the spy exists, so both cases are accepted.
    QVERIFY(reply->isFinished() || finished.wait(15000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // Over HTTPS the session cookie is marked Secure, so a browser never sends it back over plain
    // HTTP.
    QVERIFY(reply->rawHeader("Set-Cookie").contains("; Secure"));

    // Plain HTTP on the HTTPS port gets no answer.
    TWebClient plain(web.Port());
    // A plain request on the TLS port cannot be answered as HTTP; any status but 200 is accepted.
    QVERIFY(plain.Send("GET", QStringLiteral("/login.html")).Status != 200);
}

// Provides main with a QCoreApplication; the moc include is needed because the Q_OBJECT class is
// declared in this file.
QTEST_GUILESS_MAIN(TestWebServer)
#include "tst_WebServer.moc"

void TestWebServer::pageTextsComeFromTheLanguageFiles_data()
{
    // Rows: the default language, two other language files, a custom file the test writes itself,
    // and two names that must be refused.
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("overview"); // text 7001
    QTest::newRow("default") << QString() << 200 << "Overview";
    QTest::newRow("german") << "?lang=german" << 200 << QStringLiteral("Übersicht");
    QTest::newRow("spanish") << "?lang=spanish" << 200 << "Resumen";
    QTest::newRow("custom, edited by the workshop") << "?lang=custom" << 200 << "Start page";
    // A name with path parts is refused with 400, like an unknown language, instead of reading a
    // file outside the language folder.
    QTest::newRow("a path") << "?lang=../TarvexFile" << 400 << QString();
    QTest::newRow("unknown") << "?lang=french" << 400 << QString();
}

void TestWebServer::pageTextsComeFromTheLanguageFiles()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, overview);
    // Written into the rig's own data folder, so each row starts from a fresh file.
    const QString custom = FRig->Hub().Context().Paths().DirUserSpeechFiles + QStringLiteral("custom.ini");
    QVERIFY(WriteIniString(custom, QStringLiteral("INDEX"), QStringLiteral("7001"), QStringLiteral("Start page")));

    // No login: the texts must be readable before anyone has a session.
    const TWebClient::TAnswer answer = FClient->Send("GET", QStringLiteral("/api/texts") + query);
    QCOMPARE(answer.Status, status);
    if (status != 200) {
        QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
        return;
    }
    const QJsonObject texts = answer.Json.value(QStringLiteral("texts")).toObject();
    // The texts are keyed by their number as a string.
    QCOMPARE(texts.value(QStringLiteral("7001")).toString(), overview);
    // Only the pages' numbers: the window's captions stay out.
    QVERIFY(!texts.contains(QStringLiteral("2004")));
}

void TestWebServer::sessionOutlivesARestartOfTheProgram_data()
{
    QTest::addColumn<QString>("whileDown"); // a statement on file.db while the program is down
    QTest::addColumn<bool>("logoutFirst");
    QTest::addColumn<int>("sessionStatus"); // GET /api/session afterwards
    QTest::addColumn<int>("changeStatus"); // PUT /api/settings with the old token
    QTest::newRow("logged in") << QString() << false << 200 << 200;
    QTest::newRow("logged out before") << QString() << true << 401 << 401;
    QTest::newRow("user deleted meanwhile") << "DELETE FROM T_WEB_USER WHERE Name = 'admin'" << false << 401 << 401;
    QTest::newRow("user made viewer meanwhile")
        << "UPDATE T_WEB_USER SET Role = 'viewer' WHERE Name = 'admin'" << false << 200 << 403;
}

void TestWebServer::sessionOutlivesARestartOfTheProgram()
{
    QFETCH(QString, whileDown);
    QFETCH(bool, logoutFirst);
    QFETCH(int, sessionStatus);
    QFETCH(int, changeStatus);
    // A real login, so the session and its token exist before the program goes down.
    QCOMPARE(FClient->Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status, 200);
    QByteArray cookie;
    // The cookie is taken out of the jar as name=value, so it can be replayed by hand from a
    // client with an empty jar.
    for (const QNetworkCookie &c : FClient->Manager().cookieJar()->cookiesForUrl(QUrl(FClient->Url(QString())))) {
        if (c.name() == "tvx_session")
            cookie = c.name() + '=' + c.value();
    }
    QVERIFY(!cookie.isEmpty());
    // Kept before a possible logout, so the logged-out row can still send the old token.
    const QByteArray csrf = FClient->Csrf();
    if (logoutFirst)
        QCOMPARE(FClient->Change("DELETE", QStringLiteral("/api/session")).Status, 200);

    // The daily restart: the program ends and starts again on the same folder.
    FClient.reset();
    FWeb.reset();
    FRig->Hub().Stop();
    FRig->Destroy();
    if (!whileDown.isEmpty())
        QVERIFY(ExecOnFile(whileDown));
    // Creates and starts a new hub and server on the same folder.
    QVERIFY(StartWeb());

    TWebClient browser(FWeb->Port());
    const TWebClient::TAnswer session =
        browser.Send("GET", QStringLiteral("/api/session"), {}, { { "Cookie", cookie } });
    QCOMPARE(session.Status, sessionStatus);
    if (sessionStatus == 200)
        QCOMPARE(session.Json.value(QStringLiteral("csrf")).toString().toLatin1(), csrf);
    const TWebClient::TAnswer change = browser.Send("PUT", QStringLiteral("/api/settings"), R"({"tvx1000":true})",
        { { "Cookie", cookie }, { "X-CSRF-Token", csrf } });
    QCOMPARE(change.Status, changeStatus);
    // The flag is set only if the change was accepted.
    QCOMPARE(FRig->Hub().Settings().Tarvex1000(), changeStatus == 200);
}
