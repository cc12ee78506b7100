/*
 * Each test gets a fresh temporary folder and a composed hub with [WEB] switched on and three
 * users: "admin" (administrator), "boss" (manager) and "viewer", each with the password "<name>
 * secret". The users go into the database before the hub is created, and ServeWhenReady connects
 * the hub's Ready to the server's Start before the rig starts, so the server is listening once
 * Start returns. The tests then drive the HTTP routes through TWebClient and check the result on
 * the hub's objects, its INI file, its database, the settings facade's signals and the rows that
 * /api/audit lists. Audit and Settings read through the admin's session, which is logged in last
 * in init.
 */
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "BusMaster.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "HubRig.h"
#include "IniFile.h"
#include "NetworkUnits.h"
#include "OrderList.h"
#include "SettingsFacade.h"
#include "UnitLink.h"
#include "UnitRegistry.h"
#include "Version.h"
#include "WebClient.h"
#include "WebHealth.h"
#include "WebRig.h"
#include "WebServer.h"
#include "WebUserTable.h"
#include "XmlConnector.h"

// What an administrator does in a browser besides the first settings: the
// rest of the settings (each reaching the hub, its file, the window's signal
// and one audit row), the serial port, "back up now", the users, the unit
// registry and the program's health, on a composed hub over HTTP on
// 127.0.0.1.
class TestWebAdmin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settingReachesHubFileSignalAndAudit_data();
    void settingReachesHubFileSignalAndAudit();
    void invalidChangeStoresNothing_data();
    void invalidChangeStoresNothing();
    void rolesGuardEveryRoute_data();
    void rolesGuardEveryRoute();
    void secretsNeverLeaveTheProgram();
    void settingsEventsReachManagersOnly();
    void systemSwitchWithListedOrdersNeedsConfirmation();
    void serialPortTakesOnlyListedPortsAndRates_data();
    void serialPortTakesOnlyListedPortsAndRates();
    void backupReportsProgressThenDoneAndRunsOnce();
    void usersAreManagedWithTheirSessions();
    void lastAdministratorStays();
    void userInputIsChecked_data();
    void userInputIsChecked();
    void unitIsDeletedThroughTheRegistry();
    void healthShowsLogTailsToManagersOnly();
    void resendAnswersTheCountAndIsAudited();
    void lastLinesOfAFile_data();
    void lastLinesOfAFile();

private:
    // The list comes newest first: the tests read first() as the latest change.
    QJsonArray Audit();
    QJsonObject Settings();
    TWebClient &Admin();
    std::unique_ptr<TWebClient> LoggedIn(const QString &user, const QString &password);
    QString Placed(QString text) const;

    // The real, existing folder that "%DIR%" in request bodies and expected values is replaced
    // with.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TWebServer> FWeb;
    std::unique_ptr<TWebClient> FAdmin;
};

// Dereferences without a check; init has already verified that the admin's login succeeded.
TWebClient &TestWebAdmin::Admin() { return *FAdmin; }

// Each call makes a new client with its own cookie jar, so it opens a separate session; nullptr
// for any status but 200 lets a test check that a password no longer logs in.
std::unique_ptr<TWebClient> TestWebAdmin::LoggedIn(const QString &user, const QString &password)
{
    auto client = std::make_unique<TWebClient>(FWeb->Port());
    if (client->Login(user, password).Status != 200)
        return nullptr;
    return client;
}

QJsonArray TestWebAdmin::Audit()
{
    // A missing "entries" field gives an empty array, so a refused read counts as 0 rows.
    return Admin().Send("GET", QStringLiteral("/api/audit")).Json.value(QStringLiteral("entries")).toArray();
}

// The whole object works as a before-and-after snapshot: QCOMPARE of two snapshots shows that a
// refused request changed no setting.
QJsonObject TestWebAdmin::Settings() { return Admin().Send("GET", QStringLiteral("/api/settings")).Json; }

// "%DIR%" stands for a folder of this test that exists.
QString TestWebAdmin::Placed(QString text) const { return text.replace(QStringLiteral("%DIR%"), FDir->path()); }

void TestWebAdmin::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FRig = std::make_unique<THubRig>();
    // The rig must be set up before its INI file and database can be written by the WebRig helpers
    // below.
    QVERIFY(FRig->Setup(QString(), 0));
    QVERIFY(WebRig::Enable(*FRig));
    // Users are stored here, before Create, because the hub opens the database itself once it is
    // created.
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("admin"), wrAdministrator, QStringLiteral("admin secret")));
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("boss"), wrManager, QStringLiteral("boss secret")));
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("viewer"), wrViewer, QStringLiteral("viewer secret")));
    THub &hub = FRig->Create();
    // Connected before Start, so the hub's Ready signal starts the server.
    FWeb = WebRig::ServeWhenReady(hub);
    QVERIFY(FRig->Start());
    // Serving right after Start shows that Ready reached the server before Start returned.
    QVERIFY(FWeb->Serving());
    // The units' listener stays on this machine when a case switches it on.
    hub.Units().Link().SetBindAddress(QHostAddress::LocalHost);
    // The INI file asks for port 0, so the client takes the port the server actually opened; that
    // is why login has to follow serving.
    FAdmin = LoggedIn(QStringLiteral("admin"), QStringLiteral("admin secret"));
    QVERIFY(FAdmin);
}

void TestWebAdmin::cleanup()
{
    // Clients go before the server, and the server goes before the rig whose hub it was built on;
    // the folder goes last.
    FAdmin.reset();
    FWeb.reset();
    FRig.reset();
    FDir.reset();
}

// Each setting: the body sent, the hub's value afterwards (as GET answers
// it), where it is stored, the signal the window follows, the audit row.
void TestWebAdmin::settingReachesHubFileSignalAndAudit_data()
{
    // Bodies and expected values may hold "%DIR%", which Placed replaces on both sides before they
    // are compared.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("key"); // in GET /api/settings
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("section"); // TarvexFile.ini; empty: T_SETTING row 1
    QTest::addColumn<QString>("stored"); // key=value
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("what");

    // The folder is sent without a trailing slash, but it is shown and stored with one.
    QTest::newRow("import folder") << QByteArray(R"({"importFolder":"%DIR%"})") << "importFolder"
                                   << "%DIR%/"
                                   << "Administration"
                                   << "Network=%DIR%/" << QByteArray(SIGNAL(ImportFolderChanged(QString)))
                                   << "importFolder";
    QTest::newRow("backup folder") << QByteArray(R"({"backupFolder":"%DIR%"})") << "backupFolder"
                                   << "%DIR%/"
                                   << "Backup"
                                   << "Path=%DIR%/" << QByteArray(SIGNAL(BackupFolderChanged(QString)))
                                   << "backupFolder";
    // A number is compared through QString::number of its integer value, so 40123 reads "40123".
    QTest::newRow("udp port") << QByteArray(R"({"udpPort":40123})") << "udpPort"
                              << "40123"
                              << "NETWORK"
                              << "UDP=40123" << QByteArray(SIGNAL(UdpPortChanged(int))) << "udpPort";
    // A true switch is stored in the INI file as "1".
    QTest::newRow("udp on") << QByteArray(R"({"udpActive":true})") << "udpActive"
                            << "true"
                            << "NETWORK"
                            << "Connect=1" << QByteArray(SIGNAL(UdpActiveChanged(bool))) << "udpActive";
    // Sent without confirmSwitch; the switch test below shows that listed orders would turn this
    // request into a 409.
    QTest::newRow("system") << QByteArray(R"({"software":9})") << "software"
                            << "9"
                            << "Administration"
                            << "Software=9" << QByteArray(SIGNAL(SoftwareChanged(TSoftware))) << "software";
    // The dotted key walks into the nested "webService" object, and the empty section sends the
    // stored value to the T_SETTING check instead of the INI file.
    QTest::newRow("web-service url") << QByteArray(R"({"webService":{"url":"https://127.0.0.1:9/dms"}})")
                                     << "webService.url"
                                     << "https://127.0.0.1:9/dms" << QString() << "Url=https://127.0.0.1:9/dms"
                                     << QByteArray(SIGNAL(WebServiceConnectionChanged(TXmlConnection)))
                                     << "webService.url";
}

void TestWebAdmin::settingReachesHubFileSignalAndAudit()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(QString, section);
    QFETCH(QString, stored);
    QFETCH(QByteArray, signal);
    QFETCH(QString, what);
    TSettingsFacade &settings = FRig->Hub().Settings();
    // With a SIGNAL() string the spy is invalid if the facade has no signal of that signature,
    // which the next line catches.
    QSignalSpy changed(&settings, signal.constData());
    QVERIFY(changed.isValid());
    // Counted before the change, so the check below sees exactly the row this request wrote.
    const int auditBefore = static_cast<int>(Audit().size());

    const TWebClient::TAnswer answer =
        Admin().Change("PUT", QStringLiteral("/api/settings"), Placed(QString::fromUtf8(body)).toUtf8());
    QCOMPARE(answer.Status, 200);
    // One request emits exactly one change signal.
    QCOMPARE(changed.size(), 1);

    // The hub's getter, as the answer and a new GET show it.
    const QStringList path = key.split(QLatin1Char('.'));
    // For "webService.url" the first part selects the object and the second part its field.
    QJsonValue value = Settings().value(path.first());
    if (path.size() > 1)
        value = value.toObject().value(path.at(1));
    // The JSON value becomes text to match the data column: a bool reads "true" or "false", a
    // number reads through toInt (40123.0 reads "40123"), and anything else is read as a string.
    const QString text = value.isBool() ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
        : value.isDouble()              ? QString::number(value.toInt())
                                        : value.toString();
    QCOMPARE(text, Placed(shown));

    // section() with only a start index keeps everything after the first '=', so a stored value
    // may contain '=' itself.
    const QString storedKey = stored.section(QLatin1Char('='), 0, 0);
    const QString storedValue = Placed(stored.section(QLatin1Char('='), 1));
    if (!section.isEmpty()) {
        QCOMPARE(FRig->Ini().ReadString(section, storedKey), storedValue);
    } else {
        // The web-service settings are checked in the database row and also in the hub's live XML
        // connection, so both the stored value and the running one changed.
        QSqlDatabase db = FRig->Hub().DataModule().Database();
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT %1 FROM T_SETTING WHERE ID = 1").arg(storedKey)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), storedValue);
        QCOMPARE(FRig->Hub().Xml().Connection().Url, storedValue);
    }

    const QJsonArray audit = Audit();
    QCOMPARE(audit.size(), auditBefore + 1);
    // The newest row has to name the setting, the admin who changed it and different old and new
    // values.
    const QJsonObject row = audit.first().toObject();
    QCOMPARE(row.value(QStringLiteral("what")).toString(), what);
    QCOMPARE(row.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    QVERIFY(row.value(QStringLiteral("old")).toString() != row.value(QStringLiteral("new")).toString());

    // The same value again changes nothing, announces nothing, writes no row.
    QCOMPARE(
        Admin().Change("PUT", QStringLiteral("/api/settings"), Placed(QString::fromUtf8(body)).toUtf8()).Status, 200);
    // The spy still counts 1 and the audit has no new row, so an unchanged value announced and
    // logged nothing.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(Audit().size(), auditBefore + 1);
}

void TestWebAdmin::invalidChangeStoresNothing_data()
{
    // Every row must be refused with 400 and an error text, leaving the settings, the audit and
    // the INI file as they were.
    QTest::addColumn<QByteArray>("body");
    // The folder "%DIR%/gone" does not exist.
    QTest::newRow("missing import folder") << QByteArray(R"({"importFolder":"%DIR%/gone"})");
    QTest::newRow("import folder empty") << QByteArray(R"({"importFolder":"  "})");
    QTest::newRow("backup folder a number") << QByteArray(R"({"backupFolder":3})");
    // The test function creates file.txt before it sends the request, so this path exists but is a
    // file, not a folder.
    QTest::newRow("backup folder a file") << QByteArray(R"({"backupFolder":"%DIR%/file.txt"})");
    QTest::newRow("udp port 0") << QByteArray(R"({"udpPort":0})");
    QTest::newRow("udp port too large") << QByteArray(R"({"udpPort":65536})");
    // A port has to be a whole number; 4000.5 is refused even though its integer part would fit.
    QTest::newRow("udp port fraction") << QByteArray(R"({"udpPort":4000.5})");
    QTest::newRow("udp port text") << QByteArray(R"({"udpPort":"4000"})");
    QTest::newRow("udp switch text") << QByteArray(R"({"udpActive":"yes"})");
    // 9 is accepted in the rows above while 15 and -1 are refused.
    QTest::newRow("system out of range") << QByteArray(R"({"software":15})");
    QTest::newRow("system negative") << QByteArray(R"({"software":-1})");
    QTest::newRow("web service not an object") << QByteArray(R"({"webService":"x"})");
    QTest::newRow("web service unknown field") << QByteArray(R"({"webService":{"wsdl":"x"}})");
    // https is accepted in the rows above; a file URL is not.
    QTest::newRow("web service url scheme") << QByteArray(R"({"webService":{"url":"file:///etc/passwd"}})");
    // The JSON escape decodes to the control character 0x01 inside the username.
    QTest::newRow("web service control character") << QByteArray("{\"webService\":{\"username\":\"a\\u0001b\"}}");
    // A username of 101 characters is refused.
    QTest::newRow("web service field too long")
        << QByteArray(R"({"webService":{"username":")") + QByteArray(101, 'u') + QByteArray(R"("}})");
    // One bad value keeps the good ones beside it from being stored.
    QTest::newRow("good beside bad") << QByteArray(R"({"tvx1000":true,"importFolder":"%DIR%","udpPort":0})");
    // confirmSwitch has to be a JSON bool; "yes" is refused even next to a valid software value.
    QTest::newRow("confirm not a flag") << QByteArray(R"({"software":9,"confirmSwitch":"yes"})");
}

void TestWebAdmin::invalidChangeStoresNothing()
{
    QFETCH(QByteArray, body);
    // Opening for writing creates the empty file that the "backup folder a file" row needs; the
    // temporary QFile closes it at the end of the statement.
    QVERIFY(QFile(FDir->filePath(QStringLiteral("file.txt"))).open(QIODevice::WriteOnly));
    const QJsonObject before = Settings();
    const int auditBefore = static_cast<int>(Audit().size());
    // The whole INI text is snapshotted; it is verified as non-empty so that the byte comparison
    // afterwards means something.
    const QString iniBefore = [this] {
        QFile file(FRig->Context().Paths().DirUserData + QStringLiteral("TarvexFile.ini"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    QVERIFY(!iniBefore.isEmpty());

    const TWebClient::TAnswer answer =
        Admin().Change("PUT", QStringLiteral("/api/settings"), Placed(QString::fromUtf8(body)).toUtf8());
    QCOMPARE(answer.Status, 400);
    QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
    // The settings, the audit count and the INI bytes must all match the snapshots, so no part of
    // the body was stored.
    QCOMPARE(Settings(), before);
    QCOMPARE(Audit().size(), auditBefore);
    QFile file(FRig->Context().Paths().DirUserData + QStringLiteral("TarvexFile.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), iniBefore);
}

void TestWebAdmin::rolesGuardEveryRoute_data()
{
    // Each row logs in with "<user> secret", the passwords that init stored.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const QByteArray udp = R"({"udpPort":40124})";
    QTest::newRow("manager reads settings") << "boss" << QByteArray("GET") << "/api/settings" << QByteArray() << 200;
    // A manager may read the settings but not change them.
    QTest::newRow("manager changes a setting") << "boss" << QByteArray("PUT") << "/api/settings" << udp << 403;
    QTest::newRow("manager reads the ports") << "boss" << QByteArray("GET") << "/api/serial" << QByteArray() << 200;
    // The port "x" would be refused as invalid anyway, but a manager has to get 403, so the role
    // is checked before the body.
    QTest::newRow("manager connects") << "boss" << QByteArray("POST") << "/api/serial/connect"
                                      << QByteArray(R"({"port":"x","baud":"9600"})") << 403;
    QTest::newRow("manager disconnects") << "boss" << QByteArray("POST") << "/api/serial/disconnect" << QByteArray()
                                         << 403;
    QTest::newRow("manager backs up") << "boss" << QByteArray("POST") << "/api/backup" << QByteArray() << 403;
    QTest::newRow("manager lists users") << "boss" << QByteArray("GET") << "/api/users" << QByteArray() << 403;
    QTest::newRow("manager adds a user") << "boss" << QByteArray("POST") << "/api/users"
                                         << QByteArray(R"({"name":"x","role":"administrator","password":"p"})") << 403;
    QTest::newRow("manager demotes") << "boss" << QByteArray("PUT") << "/api/users/admin"
                                     << QByteArray(R"({"role":"viewer"})") << 403;
    QTest::newRow("manager removes a user")
        << "boss" << QByteArray("DELETE") << "/api/users/admin" << QByteArray() << 403;
    QTest::newRow("manager deletes a unit") << "boss" << QByteArray("DELETE") << "/api/units/X" << QByteArray() << 403;
    // Resending is one of the changes a manager may make.
    QTest::newRow("manager resends") << "boss" << QByteArray("POST") << "/api/resend" << QByteArray() << 200;
    QTest::newRow("viewer reads settings") << "viewer" << QByteArray("GET") << "/api/settings" << QByteArray() << 403;
    QTest::newRow("viewer reads the ports") << "viewer" << QByteArray("GET") << "/api/serial" << QByteArray() << 403;
    // A viewer still lists units and reads health; the health test shows what that answer leaves
    // out.
    QTest::newRow("viewer lists units") << "viewer" << QByteArray("GET") << "/api/units" << QByteArray() << 200;
    QTest::newRow("viewer reads health") << "viewer" << QByteArray("GET") << "/api/health" << QByteArray() << 200;
    QTest::newRow("viewer resends") << "viewer" << QByteArray("POST") << "/api/resend" << QByteArray() << 403;
}

void TestWebAdmin::rolesGuardEveryRoute()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const QJsonObject before = Settings();
    const int auditBefore = static_cast<int>(Audit().size());
    // "boss" logs in with "boss secret".
    std::unique_ptr<TWebClient> client = LoggedIn(user, user + QStringLiteral(" secret"));
    QVERIFY(client);
    // A GET goes without the token and every other request carries it, so a 403 on a change comes
    // from the role, not from a missing token.
    const TWebClient::TAnswer answer =
        method == "GET" ? client->Send(method, path) : client->Change(method, path, body);
    QCOMPARE(answer.Status, status);
    // Only refused rows have to leave everything unchanged; an accepted resend writes its own
    // audit row.
    if (status == 403) {
        QCOMPARE(Settings(), before);
        QCOMPARE(Audit().size(), auditBefore);
    }
}

// The web-service password goes in and never comes out: not in the settings,
// not in the live stream, not in the audit; an empty one keeps the stored.
void TestWebAdmin::secretsNeverLeaveTheProgram()
{
    const QString secret = QStringLiteral("pa55-w0rd-xyz");
    // The password is only reported as an object with a "set" flag, and a fresh hub has none set.
    QCOMPARE(Settings()
                 .value(QStringLiteral("webService"))
                 .toObject()
                 .value(QStringLiteral("password"))
                 .toObject()
                 .value(QStringLiteral("set"))
                 .toBool(),
        false);
    // The stream goes through the admin's own manager, so it carries the admin session's cookie.
    QNetworkRequest request(QUrl(Admin().Url(QStringLiteral("/api/events"))));
    std::unique_ptr<QNetworkReply> stream(Admin().Manager().get(request));
    QByteArray received;
    connect(stream.get(), &QNetworkReply::readyRead, this, [&] { received += stream->readAll(); });
    // The first overview event shows that the stream is open before the change is made.
    QVERIFY(QTest::qWaitFor([&] { return received.contains("event: overview"); }, 10000));

    const QByteArray body = R"({"webService":{"username":"dms-user","password":")" + secret.toUtf8() + R"("}})";
    const TWebClient::TAnswer answer = Admin().Change("PUT", QStringLiteral("/api/settings"), body);
    QCOMPARE(answer.Status, 200);
    // The hub's live connection holds the new password although no answer may show it.
    QCOMPARE(FRig->Hub().Xml().Connection().Password, secret);
    // Waiting for the settings event makes sure the stream's share of this change is in the buffer
    // before it is searched.
    QVERIFY(QTest::qWaitFor([&] { return received.contains("event: settings"); }, 10000));

    const TWebClient::TAnswer settings = Admin().Send("GET", QStringLiteral("/api/settings"));
    const TWebClient::TAnswer audit = Admin().Send("GET", QStringLiteral("/api/audit"));
    // The change's answer, a new GET, the audit and everything the stream sent must all lack the
    // password text.
    for (const QByteArray &text : { answer.Body, settings.Body, audit.Body, received })
        QVERIFY2(!text.contains(secret.toUtf8()), text.constData());
    QVERIFY(settings.Json.value(QStringLiteral("webService"))
                .toObject()
                .value(QStringLiteral("password"))
                .toObject()
                .value(QStringLiteral("set"))
                .toBool());
    // The audit names the changed password field and shows the new username, but not the password.
    QVERIFY(audit.Body.contains("webService.password"));
    QVERIFY(audit.Body.contains("dms-user"));

    // An empty password, as a page sends it, keeps the stored one.
    QCOMPARE(Admin()
                 .Change("PUT", QStringLiteral("/api/settings"), R"({"webService":{"username":"other","password":""}})")
                 .Status,
        200);
    QCOMPARE(FRig->Hub().Xml().Connection().Password, secret);
    QCOMPARE(FRig->Hub().Xml().Connection().Username, QStringLiteral("other"));

    // Nor do the users' password hashes leave.
    const TWebClient::TAnswer users = Admin().Send("GET", QStringLiteral("/api/users"));
    QCOMPARE(users.Status, 200);
    QVERIFY(!users.Body.contains("pbkdf2"));
    QVERIFY(!users.Body.toLower().contains("hash"));
}

// A viewer may not read the settings: their live stream does not carry them
// either, nor a backup's progress.
void TestWebAdmin::settingsEventsReachManagersOnly()
{
    std::unique_ptr<TWebClient> viewer = LoggedIn(QStringLiteral("viewer"), QStringLiteral("viewer secret"));
    std::unique_ptr<TWebClient> boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss secret"));
    QVERIFY(viewer && boss);
    QByteArray seenByViewer;
    QByteArray seenByBoss;
    std::unique_ptr<QNetworkReply> viewerStream(
        viewer->Manager().get(QNetworkRequest(QUrl(viewer->Url(QStringLiteral("/api/events"))))));
    std::unique_ptr<QNetworkReply> bossStream(
        boss->Manager().get(QNetworkRequest(QUrl(boss->Url(QStringLiteral("/api/events"))))));
    connect(viewerStream.get(), &QNetworkReply::readyRead, this, [&] { seenByViewer += viewerStream->readAll(); });
    connect(bossStream.get(), &QNetworkReply::readyRead, this, [&] { seenByBoss += bossStream->readAll(); });
    // Both streams must be open before the change, or a missing event on the viewer's stream would
    // prove nothing.
    QVERIFY(QTest::qWaitFor(
        [&] { return seenByViewer.contains("event: overview") && seenByBoss.contains("event: overview"); }, 10000));

    QCOMPARE(Admin().Change("PUT", QStringLiteral("/api/settings"), R"({"udpPort":40125})").Status, 200);
    // The manager's stream carries the change.
    QVERIFY(QTest::qWaitFor([&] { return seenByBoss.contains("event: settings"); }, 10000));
    // Written to both streams in the same turn: a request of the viewer's
    // later, whatever was written to them has arrived.
    QCOMPARE(viewer->Send("GET", QStringLiteral("/api/overview")).Status, 200);
    // The viewer's GET was answered after the event was written, so anything meant for the viewer
    // would already be in the buffer.
    QVERIFY2(!seenByViewer.contains("event: settings"), seenByViewer.constData());
    QVERIFY(!seenByViewer.contains("40125"));

    // Demoted, the manager's open stream stops carrying them too.
    QCOMPARE(Admin().Change("PUT", QStringLiteral("/api/users/boss"), R"({"role":"viewer"})").Status, 200);
    // Clearing the buffer keeps only what arrives after the demotion.
    seenByBoss.clear();
    QCOMPARE(Admin().Change("PUT", QStringLiteral("/api/settings"), R"({"udpPort":40126})").Status, 200);
    // A request after the change has its answer only after what the stream was given, as with the
    // viewer above.
    QCOMPARE(boss->Send("GET", QStringLiteral("/api/overview")).Status, 200);
    QVERIFY(!seenByBoss.contains("40126"));
}

void TestWebAdmin::systemSwitchWithListedOrdersNeedsConfirmation()
{
    TOrderList &orders = FRig->Hub().Orders();
    // One order line is merged so that the list is not empty.
    orders.MergeLine(QStringLiteral("010000FIELD-ABCDEF    100909880001410005000"), QStringLiteral("0000"));
    QVERIFY(orders.Count() > 0);
    const TSoftware before = FRig->Hub().Software();
    // The switch to 9, which becomes pQNT below, is then a real change of system.
    QVERIFY(before != pQNT);

    const TWebClient::TAnswer asked = Admin().Change("PUT", QStringLiteral("/api/settings"), R"({"software":9})");
    // 409 with an error about orders; the system and the listed orders stay as they were.
    QCOMPARE(asked.Status, 409);
    QVERIFY2(asked.Json.value(QStringLiteral("error")).toString().contains(QStringLiteral("orders")), asked.Body);
    QCOMPARE(FRig->Hub().Software(), before);
    QVERIFY(orders.Count() > 0);

    const TWebClient::TAnswer confirmed =
        Admin().Change("PUT", QStringLiteral("/api/settings"), R"({"software":9,"confirmSwitch":true})");
    // With confirmSwitch the system changes and the order list is emptied.
    QCOMPARE(confirmed.Status, 200);
    QCOMPARE(FRig->Hub().Software(), pQNT);
    QCOMPARE(orders.Count(), 0);
    QCOMPARE(Audit().first().toObject().value(QStringLiteral("what")).toString(), QStringLiteral("software"));
}

void TestWebAdmin::serialPortTakesOnlyListedPortsAndRates_data()
{
    // path is only the last segment: "connect" or "disconnect".
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // A path that exists but is not a listed port is refused.
    QTest::newRow("a file for a port") << QByteArray("connect") << QByteArray(R"({"port":"/etc/passwd","baud":"9600"})")
                                       << 400;
    QTest::newRow("unknown port") << QByteArray("connect") << QByteArray(R"({"port":"/dev/ttyNOPE9","baud":"9600"})")
                                  << 400;
    QTest::newRow("no body") << QByteArray("connect") << QByteArray() << 400;
    // The baud rate has to be one of the listed texts; the number 9600 is refused although "9600"
    // is listed.
    QTest::newRow("baud a number") << QByteArray("connect") << QByteArray(R"({"port":"x","baud":9600})") << 400;
    // Disconnecting a port that is already closed is a conflict, not bad input.
    QTest::newRow("disconnect while closed") << QByteArray("disconnect") << QByteArray() << 409;
}

void TestWebAdmin::serialPortTakesOnlyListedPortsAndRates()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const TWebClient::TAnswer state = Admin().Send("GET", QStringLiteral("/api/serial"));
    QCOMPARE(state.Status, 200);
    // Rates are listed as text, and the port starts closed.
    QVERIFY(state.Json.value(QStringLiteral("baudRates")).toArray().contains(QStringLiteral("9600")));
    QCOMPARE(state.Json.value(QStringLiteral("open")).toBool(), false);
    const QString portBefore = FRig->Ini().ReadString(QStringLiteral("COM"), QStringLiteral("Port"));
    const int auditBefore = static_cast<int>(Audit().size());

    const TWebClient::TAnswer answer =
        Admin().Change("POST", QStringLiteral("/api/serial/") + QString::fromLatin1(path), body);
    QCOMPARE(answer.Status, status);
    // After any refusal the port is still closed, the INI file keeps its old port and no audit row
    // was written.
    QVERIFY(!FRig->Hub().Bus().IsPortOpen());
    QCOMPARE(FRig->Ini().ReadString(QStringLiteral("COM"), QStringLiteral("Port")), portBefore);
    QCOMPARE(Audit().size(), auditBefore);
}

// "Back up now" runs on the backup's thread: the page hears its progress and
// its end; a second start while it runs is refused.
void TestWebAdmin::backupReportsProgressThenDoneAndRunsOnce()
{
    // Enough rows that the dump outlasts a second request by far.
    {
        // 30000 rows of 1000 'x' characters (SQLite's printf repeats the character for a precision
        // on %c), which is about 30 MB of text to dump.
        QSqlQuery query(FRig->Hub().DataModule().Database());
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE T_FILLER (ID INTEGER PRIMARY KEY, Text VARCHAR(2000))")));
        QVERIFY(query.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                          "30000) INSERT INTO T_FILLER SELECT i, printf('%.1000c', 'x') FROM n")));
    }
    // Without the CSRF token even an administrator is refused.
    QCOMPARE(Admin().Send("POST", QStringLiteral("/api/backup")).Status, 403); // no CSRF token
    // No folder yet.
    QCOMPARE(Admin().Change("POST", QStringLiteral("/api/backup")).Status, 409);
    // With the backup folder set, the next start can run.
    QCOMPARE(
        Admin().Change("PUT", QStringLiteral("/api/settings"), Placed(R"({"backupFolder":"%DIR%"})").toUtf8()).Status,
        200);

    QNetworkRequest request(QUrl(Admin().Url(QStringLiteral("/api/events"))));
    std::unique_ptr<QNetworkReply> stream(Admin().Manager().get(request));
    QByteArray received;
    connect(stream.get(), &QNetworkReply::readyRead, this, [&] { received += stream->readAll(); });
    // The stream is open before the backup starts, so no progress event is lost.
    QVERIFY(QTest::qWaitFor([&] { return received.contains("event: overview"); }, 10000));

    const TWebClient::TAnswer started = Admin().Change("POST", QStringLiteral("/api/backup"));
    // 202 means the dump started on its own thread; the answer names the file, which lies in the
    // chosen folder.
    QCOMPARE(started.Status, 202);
    const QString file = started.Json.value(QStringLiteral("file")).toString();
    QVERIFY(file.startsWith(FDir->path()));
    const TWebClient::TAnswer second = Admin().Change("POST", QStringLiteral("/api/backup"));
    // The first dump is still running, so the second start is refused.
    QCOMPARE(second.Status, 409);

    QVERIFY(QTest::qWaitFor([&] { return received.contains(R"("state":"done")"); }, 60000));
    // At least one progress event has to come before the done event.
    const qsizetype progress = received.indexOf(R"({"state":"progress")");
    QVERIFY2(progress >= 0, received.constData());
    QVERIFY(progress < received.indexOf(R"("state":"done")"));
    // A JSON object's key order is not fixed, so both orders are accepted.
    QVERIFY(received.contains(R"({"ok":true,"state":"done"})") || received.contains(R"({"state":"done","ok":true})"));
    // The file must be larger than the filler text alone (30000 × 1000 bytes).
    QVERIFY(QFileInfo(file).size() > 30000 * 1000);
    QVERIFY(!FRig->Hub().Backup().Busy());
    QCOMPARE(Audit().first().toObject().value(QStringLiteral("what")).toString(), QStringLiteral("backup"));
}

void TestWebAdmin::usersAreManagedWithTheirSessions()
{
    // A name with '.' and '@' is accepted.
    const TWebClient::TAnswer created = Admin().Change(
        "POST", QStringLiteral("/api/users"), R"({"name":"anna.k@shop","role":"viewer","password":"anna pass 1"})");
    QCOMPARE(created.Status, 201);
    // A second user of the same name is refused even with another role and password.
    QCOMPARE(Admin()
                 .Change("POST", QStringLiteral("/api/users"),
                     R"({"name":"anna.k@shop","role":"manager","password":"other"})")
                 .Status,
        409);
    const QJsonArray users =
        Admin().Send("GET", QStringLiteral("/api/users")).Json.value(QStringLiteral("users")).toArray();
    // The three users from init and the new one.
    QCOMPARE(users.size(), 4);
    QCOMPARE(users.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("admin"));
    // The listed object holds exactly name, role and created, with no password field; "created" is
    // taken from index 1, so this passes only if anna sits second, where sorting by name puts her
    // between admin and boss.
    QVERIFY(users.contains(QJsonObject { { QStringLiteral("name"), QStringLiteral("anna.k@shop") },
        { QStringLiteral("role"), QStringLiteral("viewer") },
        { QStringLiteral("created"), users.at(1).toObject().value(QStringLiteral("created")) } }));

    std::unique_ptr<TWebClient> anna = LoggedIn(QStringLiteral("anna.k@shop"), QStringLiteral("anna pass 1"));
    QVERIFY(anna);
    // As a viewer, the new user may not read the settings.
    QCOMPARE(anna->Send("GET", QStringLiteral("/api/settings")).Status, 403);

    // Promoted: the open session carries the new role at once.
    QCOMPARE(Admin().Change("PUT", QStringLiteral("/api/users/anna.k%40shop"), R"({"role":"manager"})").Status, 200);
    // The promotion used "%40" for '@' and later calls use a plain '@'; both reach the same user,
    // and the open session has the new role without logging in again.
    QCOMPARE(anna->Send("GET", QStringLiteral("/api/settings")).Status, 200);
    QCOMPARE(anna->Send("GET", QStringLiteral("/api/session")).Json.value(QStringLiteral("role")).toString(),
        QStringLiteral("manager"));

    // A new password: the old one no longer logs in, and the session opened
    // with it ends.
    QCOMPARE(
        Admin().Change("PUT", QStringLiteral("/api/users/anna.k@shop"), R"({"password":"anna pass 2"})").Status, 200);
    // The old password is refused, and the session opened with it answers 401.
    QVERIFY(!LoggedIn(QStringLiteral("anna.k@shop"), QStringLiteral("anna pass 1")));
    QCOMPARE(anna->Send("GET", QStringLiteral("/api/overview")).Status, 401);
    // The new password opens a new session.
    anna = LoggedIn(QStringLiteral("anna.k@shop"), QStringLiteral("anna pass 2"));
    QVERIFY(anna);

    // Removed: the open session ends with it.
    QCOMPARE(Admin().Change("DELETE", QStringLiteral("/api/users/anna.k@shop")).Status, 200);
    // Deleting the user ends that session too, and the password no longer logs in.
    QCOMPARE(anna->Send("GET", QStringLiteral("/api/overview")).Status, 401);
    QVERIFY(!LoggedIn(QStringLiteral("anna.k@shop"), QStringLiteral("anna pass 2")));
    // Deleting or changing a removed user gives 404.
    QCOMPARE(Admin().Change("DELETE", QStringLiteral("/api/users/anna.k@shop")).Status, 404);
    QCOMPARE(Admin().Change("PUT", QStringLiteral("/api/users/anna.k@shop"), R"({"role":"viewer"})").Status, 404);

    // Every change left its row; no password in any of them.
    const TWebClient::TAnswer audit = Admin().Send("GET", QStringLiteral("/api/audit"));
    // No audit row holds either password.
    QVERIFY(!audit.Body.contains("anna pass"));
    QStringList whats;
    // Prepending reverses the newest-first list into the order the changes happened in.
    for (const QJsonValue &row : audit.Json.value(QStringLiteral("entries")).toArray())
        whats.prepend(row.toObject().value(QStringLiteral("what")).toString());
    // Exactly four rows: created, role, password and removed; the refused 409 and 404 requests
    // wrote none.
    QCOMPARE(whats,
        QStringList({ QStringLiteral("user anna.k@shop"), QStringLiteral("user anna.k@shop role"),
            QStringLiteral("user anna.k@shop password"), QStringLiteral("user anna.k@shop") }));
}

void TestWebAdmin::lastAdministratorStays()
{
    // The only administrator can neither demote nor remove themselves, and still reads the
    // settings.
    QCOMPARE(Admin().Change("PUT", QStringLiteral("/api/users/admin"), R"({"role":"manager"})").Status, 409);
    QCOMPARE(Admin().Change("DELETE", QStringLiteral("/api/users/admin")).Status, 409);
    QCOMPARE(Admin().Send("GET", QStringLiteral("/api/settings")).Status, 200);

    // With a second administrator the first may go, and their session with them.
    QCOMPARE(Admin()
                 .Change("POST", QStringLiteral("/api/users"),
                     R"({"name":"chief","role":"administrator","password":"chief pass"})")
                 .Status,
        201);
    std::unique_ptr<TWebClient> chief = LoggedIn(QStringLiteral("chief"), QStringLiteral("chief pass"));
    QVERIFY(chief);
    // With a second administrator the first may be demoted, and their open session loses the
    // settings at once.
    QCOMPARE(chief->Change("PUT", QStringLiteral("/api/users/admin"), R"({"role":"viewer"})").Status, 200);
    QCOMPARE(Admin().Send("GET", QStringLiteral("/api/settings")).Status, 403);
    // chief is now the only administrator, so the same rule holds for them.
    QCOMPARE(chief->Change("PUT", QStringLiteral("/api/users/chief"), R"({"role":"manager"})").Status, 409);
    QCOMPARE(chief->Change("DELETE", QStringLiteral("/api/users/chief")).Status, 409);
}

void TestWebAdmin::userInputIsChecked_data()
{
    // Every row must be refused with an error text and leave the user list and the audit
    // unchanged.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("name with a space") << QByteArray("POST") << "/api/users"
                                       << QByteArray(R"({"name":"a b","role":"viewer","password":"p"})") << 400;
    QTest::newRow("name with a quote") << QByteArray("POST") << "/api/users"
                                       << QByteArray(R"({"name":"a'--","role":"viewer","password":"p"})") << 400;
    // A name of 51 characters is refused.
    QTest::newRow("name too long") << QByteArray("POST") << "/api/users"
                                   << QByteArray(R"({"name":")") + QByteArray(51, 'n')
            + QByteArray(R"(","role":"viewer","password":"p"})")
                                   << 400;
    QTest::newRow("unknown role") << QByteArray("POST") << "/api/users"
                                  << QByteArray(R"({"name":"ok","role":"root","password":"p"})") << 400;
    QTest::newRow("empty password") << QByteArray("POST") << "/api/users"
                                    << QByteArray(R"({"name":"ok","role":"viewer","password":""})") << 400;
    QTest::newRow("password a number") << QByteArray("POST") << "/api/users"
                                       << QByteArray(R"({"name":"ok","role":"viewer","password":5})") << 400;
    QTest::newRow("unknown field") << QByteArray("POST") << "/api/users"
                                   << QByteArray(R"({"name":"ok","role":"viewer","password":"p","admin":1})") << 400;
    // An empty object changes nothing and is refused as bad input.
    QTest::newRow("change without body") << QByteArray("PUT") << "/api/users/viewer" << QByteArray("{}") << 400;
    QTest::newRow("change to unknown role")
        << QByteArray("PUT") << "/api/users/viewer" << QByteArray(R"({"role":"owner"})") << 400;
    // The encoded space makes the name in the path invalid, which gives 400 before any lookup
    // could give 404.
    QTest::newRow("change an invalid name")
        << QByteArray("PUT") << "/api/users/a%20b" << QByteArray(R"({"role":"viewer"})") << 400;
    QTest::newRow("remove unknown") << QByteArray("DELETE") << "/api/users/nobody" << QByteArray() << 404;
}

void TestWebAdmin::userInputIsChecked()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The raw body is snapshotted and compared byte for byte afterwards.
    const QByteArray before = Admin().Send("GET", QStringLiteral("/api/users")).Body;
    const int auditBefore = static_cast<int>(Audit().size());
    const TWebClient::TAnswer answer = Admin().Change(method, path, body);
    QCOMPARE(answer.Status, status);
    QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(Admin().Send("GET", QStringLiteral("/api/users")).Body, before);
    QCOMPARE(Audit().size(), auditBefore);
}

void TestWebAdmin::unitIsDeletedThroughTheRegistry()
{
    TNetworkUnits &units = FRig->Hub().Units();
    TUnitRegistry &registry = units.Registry();
    // Append returns the new row's index, or -1 when the registry is full; SaveRegistry then
    // writes both units to the file.
    QVERIFY(registry.Append(QStringLiteral("SN-100"), 1, QStringLiteral("1.2"), QStringLiteral("127.0.0.5"),
                QStringLiteral("wlan"), QStringLiteral("2026-03-02 10:00"))
        >= 0);
    QVERIFY(registry.Append(QStringLiteral("SN-200"), 1, QStringLiteral("1.3"), QStringLiteral("127.0.0.6"),
                QStringLiteral("wlan"), QStringLiteral("2026-03-02 10:01"))
        >= 0);
    units.SaveRegistry();

    std::unique_ptr<TWebClient> viewer = LoggedIn(QStringLiteral("viewer"), QStringLiteral("viewer secret"));
    QVERIFY(viewer);
    const QJsonArray listed =
        viewer->Send("GET", QStringLiteral("/api/units")).Json.value(QStringLiteral("units")).toArray();
    // The viewer lists both units in registry order.
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).toObject().value(QStringLiteral("serial")).toString(), QStringLiteral("SN-100"));
    QCOMPARE(listed.at(1).toObject().value(QStringLiteral("ip")).toString(), QStringLiteral("127.0.0.6"));

    QCOMPARE(Admin().Change("DELETE", QStringLiteral("/api/units/SN-100")).Status, 200);
    // The row is gone from the live registry at once.
    QCOMPARE(registry.Find(QStringLiteral("SN-100")), -1);
    QVERIFY(registry.Find(QStringLiteral("SN-200")) >= 0);
    // Written at once, as the window's button does: a restart keeps it deleted.
    TUnitRegistry reloaded;
    // A new registry read from the file shows that the deletion was written, not just held in
    // memory.
    QVERIFY(reloaded.LoadFromFile(FRig->Context().Paths().DirUserData + QLatin1String(TNetworkUnits::REGISTRY_FILE)));
    QCOMPARE(reloaded.Find(QStringLiteral("SN-100")), -1);
    QVERIFY(reloaded.Find(QStringLiteral("SN-200")) >= 0);
    QCOMPARE(Audit().first().toObject().value(QStringLiteral("what")).toString(), QStringLiteral("unit SN-100"));

    // A second delete finds nothing, a 65-character serial number is refused as bad input, and a
    // viewer is refused without removing anything.
    QCOMPARE(Admin().Change("DELETE", QStringLiteral("/api/units/SN-100")).Status, 404);
    QCOMPARE(Admin().Change("DELETE", QStringLiteral("/api/units/") + QString(65, QLatin1Char('x'))).Status, 400);
    QCOMPARE(viewer->Change("DELETE", QStringLiteral("/api/units/SN-200")).Status, 403);
    QVERIFY(registry.Find(QStringLiteral("SN-200")) >= 0);
}

void TestWebAdmin::healthShowsLogTailsToManagersOnly()
{
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    // The logger is pointed at a folder of this test, so the log tail comes only from the two
    // files below.
    FRig->Context().Logger().SetDirectory(logs.path());
    // An older file and the newest one; the tail comes from the newest.
    QFile older(logs.filePath(QStringLiteral("200001010000_log.txt")));
    QVERIFY(older.open(QIODevice::WriteOnly));
    QVERIFY(older.write("old line\n") > 0);
    older.close();
    // This file is written last and its name sorts after the first, so it is the newest either
    // way.
    QFile newest(logs.filePath(QStringLiteral("209912312359_log.txt")));
    QVERIFY(newest.open(QIODevice::WriteOnly));
    // 30000 lines, so the tail has to come from the end of a large file.
    for (int i = 1; i <= 30000; ++i)
        QVERIFY(
            newest.write(QStringLiteral("log line %1 ........................................\n").arg(i).toUtf8()) > 0);
    newest.close();
    QFile errors(FRig->Context().Paths().ErrorIniFile());
    QVERIFY(errors.open(QIODevice::Append));
    // Two lines are appended to the error INI; the last one must be listed without its line end.
    QVERIFY(errors.write("E1=first error\r\nE2=second error\r\n") > 0);
    errors.close();

    std::unique_ptr<TWebClient> boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss secret"));
    QVERIFY(boss);
    // lines=3 gives the last three lines, 29998 to 30000, in file order.
    const TWebClient::TAnswer answer = boss->Send("GET", QStringLiteral("/api/health?lines=3"));
    QCOMPARE(answer.Status, 200);
    const QJsonArray log = answer.Json.value(QStringLiteral("log")).toArray();
    QCOMPARE(log.size(), 3);
    QVERIFY(log.at(0).toString().startsWith(QStringLiteral("log line 29998 ")));
    QVERIFY(log.at(2).toString().startsWith(QStringLiteral("log line 30000 ")));
    const QJsonArray errorLines = answer.Json.value(QStringLiteral("errors")).toArray();
    QCOMPARE(errorLines.last().toString(), QStringLiteral("E2=second error"));
    QVERIFY(answer.Json.value(QStringLiteral("uptimeSeconds")).isDouble());
    // The health answer reports the build's release text.
    QCOMPARE(answer.Json.value(QStringLiteral("version")).toString(), QString::fromLatin1(TARVEX_RELEASE_TEXT));

    std::unique_ptr<TWebClient> viewer = LoggedIn(QStringLiteral("viewer"), QStringLiteral("viewer secret"));
    QVERIFY(viewer);
    // The viewer gets a 200 but without the log and error lines.
    const TWebClient::TAnswer seen = viewer->Send("GET", QStringLiteral("/api/health"));
    QCOMPARE(seen.Status, 200);
    QVERIFY(!seen.Json.contains(QStringLiteral("log")));
    QVERIFY(!seen.Json.contains(QStringLiteral("errors")));
    QVERIFY(!seen.Body.contains("log line"));

    // 0, 1001 and text are refused as a line count.
    for (const QString &lines : { QStringLiteral("0"), QStringLiteral("1001"), QStringLiteral("x") })
        QCOMPARE(boss->Send("GET", QStringLiteral("/api/health?lines=") + lines).Status, 400);
}

void TestWebAdmin::resendAnswersTheCountAndIsAudited()
{
    std::unique_ptr<TWebClient> boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss secret"));
    QVERIFY(boss);
    // Resending is a change, so it needs the token.
    QCOMPARE(boss->Send("POST", QStringLiteral("/api/resend")).Status, 403); // without the token
    const TWebClient::TAnswer answer = boss->Change("POST", QStringLiteral("/api/resend"));
    QCOMPARE(answer.Status, 200);
    // toInt(-1) makes a missing count fail instead of reading as 0.
    QCOMPARE(answer.Json.value(QStringLiteral("count")).toInt(-1), 0);
    const QJsonObject row = Audit().first().toObject();
    QCOMPARE(row.value(QStringLiteral("what")).toString(), QStringLiteral("resend pending"));
    QCOMPARE(row.value(QStringLiteral("user")).toString(), QStringLiteral("boss"));
    // The audit row keeps the count as its new value.
    QCOMPARE(row.value(QStringLiteral("new")).toString(), QStringLiteral("0"));
}

// The tail of a file read backwards in blocks: line ends of either kind, a
// last line without its end, a file shorter than asked, a cap on the bytes.
void TestWebAdmin::lastLinesOfAFile_data()
{
    // maxBytes caps how many bytes are read back from the end.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QStringList>("expected");
    // 20000 lines of "line N\n": 9×7 + 90×8 + 900×9 + 9000×10 + 10001×11 = 208894 bytes, far below
    // 1 MiB but more than three 64 KiB caps.
    QByteArray many;
    for (int i = 1; i <= 20000; ++i)
        many += "line " + QByteArray::number(i) + '\n';
    QTest::newRow("empty") << QByteArray() << 5 << qint64(1 << 20) << QStringList();
    QTest::newRow("fewer than asked") << QByteArray("a\nb\n") << 5 << qint64(1 << 20) << QStringList({ "a", "b" });
    QTest::newRow("no final line end") << QByteArray("a\nb\nc") << 2 << qint64(1 << 20) << QStringList({ "b", "c" });
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\nc\r\n") << 2 << qint64(1 << 20) << QStringList({ "b", "c" });
    QTest::newRow("across blocks") << many << 3 << qint64(1 << 20)
                                   << QStringList({ "line 19998", "line 19999", "line 20000" });
    QTest::newRow("whole large file") << many << 20000 << qint64(1 << 20) << QStringList();
    // Capped: only complete lines of the end, never a cut one.
    QTest::newRow("capped") << many << 20000 << qint64(64 * 1024) << QStringList();
}

void TestWebAdmin::lastLinesOfAFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(qint64, maxBytes);
    QFETCH(QStringList, expected);
    QFile file(FDir->filePath(QStringLiteral("tail.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // The static helper is called directly on the file, without the server.
    const QStringList lines = TWebHealth::LastLines(file.fileName(), count, maxBytes);
    if (QByteArray(QTest::currentDataTag()) == "whole large file") {
        QCOMPARE(lines.size(), 20000);
        QCOMPARE(lines.first(), QStringLiteral("line 1"));
        QCOMPARE(lines.last(), QStringLiteral("line 20000"));
    } else if (QByteArray(QTest::currentDataTag()) == "capped") {
        // The first line returned is whole ("line N"), and the rest run without a gap to 20000, so
        // the count must be 20000 − N + 1.
        QVERIFY(lines.size() > 1000 && lines.size() < 20000);
        QCOMPARE(lines.last(), QStringLiteral("line 20000"));
        // mid(5) skips "line " to read N.
        const int first = lines.first().mid(5).toInt();
        QCOMPARE(lines.first(), QStringLiteral("line %1").arg(first));
        QCOMPARE(lines.size(), 20000 - first + 1);
    } else {
        QCOMPARE(lines, expected);
    }
}

QTEST_MAIN(TestWebAdmin)
#include "tst_WebAdmin.moc"
