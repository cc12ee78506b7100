/*
 * Runs the program against a stub HTTPS service for each data row, and checks that a stored
 * settings row is enough to release an order and book it. initTestCase creates the PKI once. init
 * then builds the program instance and an emulated bus with one controller at '0', and starts the
 * stub, which answers through Answer. Each row writes its INI keys and T_SETTING row 1 before
 * Start. It then drives point 1 from state 1 to state 3 and waits for the release, the stored row
 * and exactly one booking request. cleanup destroys the program first, so it stops while the stub
 * and the bus still exist.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "IniFile.h"
#include "KmxBus.h"
#include "Software.h"
#include "StubWebService.h"
#include "TarvexInstance.h"

// A web-service system whose access values were stored in an earlier run:
// the program started on them, with or without its window, releases an order
// and books the dispensing with the service. Nothing but the stored row, the
// INI file and the service's CA is configured; no settings view is ever shown.
class TestStoredDmsSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for all rows; init later gives the stub the PKI's certificate and key, and each
    // row points the program's [TLS] CAFile at the PKI's CA.
    void initTestCase();
    void init();
    void cleanup();
    void storedSystemReleasesAndBooks_data();
    void storedSystemReleasesAndBooks();

private:
    // Writes T_SETTING row 1 as the settings view of the system saves it.
    bool StoreRow(const QVariantMap &columns);

    // Created once in initTestCase and shared by every row, so each row's stub presents a
    // certificate from the same CA.
    TTestPki FPki;
    std::unique_ptr<TTarvexInstance> FProgram;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TStubWebService> FStub;
};

namespace {

// Wraps content in a SOAP envelope whose response element is the function name plus ".Response";
// the same name opens and closes that element.
QByteArray WegosResponse(const QByteArray &function, const QByteArray &content)
{
    return "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body><n0:"
        + function + ".Response xmlns:n0=\"urn:sap-com:document:sap:rfc:functions\">" + content + "</n0:" + function
        + ".Response></soap-env:Body></soap-env:Envelope>";
}

// The service of every system in one: each request is told apart by what
// only its system sends.
QByteArray Answer(const TStubWebService::TRequest &r)
{
    // The checks run in order and the first match wins, so the body markers are tried before the
    // path checks; an unknown request gets "?".
    if (r.Body.contains("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD"))
        return WegosResponse(
            "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD", "<EV_SUCCESS>True</EV_SUCCESS><EV_VBELN>12345</EV_VBELN>");
    if (r.Body.contains("_-WEGOS_-RFC_OIL_IMPORT_POS"))
        return WegosResponse("_-WEGOS_-RFC_OIL_IMPORT_POS", "<EV_SUCCESS>true</EV_SUCCESS>");
    if (r.Body.contains("NAME=\"GetOrder\""))
        return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER><ORDER_NO>12345</ORDER_NO><ORDER_TYPE ACTION=\"Normal\"/>"
               "<ORDER_STATUS>Active</ORDER_STATUS></ORDER><ORDER_ITEM><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART>"
               "<SPAREPART_NO>001</SPAREPART_NO><STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
               "</DATA></RESPONSE></RESULT></MESSAGE>";
    if (r.Body.contains("NAME=\"UpdateOrder\""))
        return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER_ITEM ORDER_NO=\"12345\"/></DATA></RESPONSE></RESULT></MESSAGE>";
    if (r.Path.contains("/token"))
        return R"({"access_token":"tok-1","expires_in":60})";
    if (r.Path.contains("/oilmonitoring"))
        return R"({"recordtype":"REC1","returncode":"00","ordernumber":12345})";
    return "?";
}

// Counts requests, not occurrences: a body that holds the marker twice still adds 1, so two
// booking requests give 2.
int Count(const TStubWebService &stub, const QByteArray &marker)
{
    int n = 0;
    for (const auto &r : stub.Requests)
        n += r.Body.contains(marker) ? 1 : 0;
    return n;
}

} // namespace

void TestStoredDmsSettings::initTestCase() { QVERIFY(FPki.Create()); }

void TestStoredDmsSettings::init()
{
    FProgram = std::make_unique<TTarvexInstance>();
    QVERIFY2(FProgram->Setup(), qPrintable(FProgram->ErrorText()));
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    // Configure needs the bus's slave path, so the bus must be open with its controller added
    // first.
    QVERIFY(FProgram->Configure(FBus->SlavePath(), 0));
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen(FPki.CertFile(), FPki.KeyFile()));
    FStub->Responder = Answer;
}

void TestStoredDmsSettings::cleanup()
{
    // Reset first so the program stops while the stub and the bus it talks to are still alive.
    FProgram.reset();
    FStub.reset();
    FBus.reset();
}

// Builds "UPDATE T_SETTING SET a = ?, b = ? WHERE ID = 1" from the keys and binds the values in a
// second pass; both loops walk the QVariantMap in the same sorted key order, so each value meets
// its column. For example, {Url, timeout} binds Url first and timeout second.
bool TestStoredDmsSettings::StoreRow(const QVariantMap &columns)
{
    bool ok = false;
    {
        // A named connection, so the default connection is left alone and removeDatabase can drop
        // exactly this one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stored-row"));
        db.setDatabaseName(FProgram->DatabaseFile());
        if (db.open()) {
            QStringList sets;
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                sets.append(it.key() + QStringLiteral(" = ?"));
            QSqlQuery q(db);
            // The column names are the test's own.
            q.prepare(QStringLiteral("UPDATE T_SETTING SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" WHERE ID = 1"));
            for (const QVariant &value : columns)
                q.addBindValue(value);
            // Only an exec that changes exactly one row counts, so a missing row 1 fails the test
            // instead of passing silently.
            ok = q.exec() && q.numRowsAffected() == 1;
            q.finish();
            db.close();
        }
    }
    // Runs after the inner block, once db and q are destroyed, so no handle still uses the
    // connection that is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("stored-row"));
    return ok;
}

void TestStoredDmsSettings::storedSystemReleasesAndBooks_data()
{
    QTest::addColumn<int>("software");
    // The marker that Count looks for in the request bodies to find this system's booking.
    QTest::addColumn<QByteArray>("booking");
    QTest::newRow("VOLVO GDS") << int(pVolvo) << QByteArray("REC2");
    QTest::newRow("WEGOS") << int(pWegos) << QByteArray("_-WEGOS_-RFC_OIL_IMPORT_POS");
    QTest::newRow("ec@ros 2") << int(pEcaros) << QByteArray("NAME=\"UpdateOrder\"");
}

void TestStoredDmsSettings::storedSystemReleasesAndBooks()
{
    QFETCH(int, software);
    QFETCH(QByteArray, booking);
    // All INI values and the row are written before Start, so the program reads them when it
    // starts.
    const TIniFile ini = FProgram->Ini();
    QVERIFY(ini.WriteString("Administration", "Software", QString::number(software)));
    QVERIFY(ini.WriteString("Administration", "Ordercheck", "0"));
    QVERIFY(ini.WriteString("TLS", "CAFile", FPki.CaFile()));
    const QString url = FStub->Url();
    QVariantMap row;
    switch (software) {
    case pVolvo:
        // URL and token URL, user, password (API key), branch, market code,
        // dealer, D/Q/P and the time-out, in the columns the Volvo view uses.
        row = { { "Url", url + "/api/" }, { "soapaction", url + "/token?grant=client" }, { "Username", "tarvex" },
            { "Passwort", "key" }, { "SubSystemName", "3" }, { "APIservice", "DE" }, { "name", "1020" },
            { "wsdllocation", "P" }, { "timeout", 5 } };
        break;
    case pWegos:
        row = { { "Url", url + "/" }, { "Username", "client-id" }, { "Passwort", "secret" }, { "timeout", 5 } };
        break;
    default:
        // The default branch serves the third row: only the URL, user and password.
        row = { { "Url", url }, { "Username", "user" }, { "Passwort", "pw" } };
        break;
    }
    QVERIFY(StoreRow(row));

    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    TKmxPoint point;
    point.State = 1;
    point.Order = QStringLiteral("00000012345");
    point.Quantity = 2500;
    FBus->SetPoint('0', 1, point);
    // The emulated controller starts dispensing on "F...1" only.
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 2, 20000);
    point.State = 3;
    point.Quantity = 2400;
    FBus->SetPoint('0', 1, point);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) >= 1, 20000);
    // The end must be stored as one row before its booking is awaited.
    QTRY_COMPARE_WITH_TIMEOUT(FProgram->Rows().size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Count(*FStub, booking), 1, 15000);
    QVERIFY(FProgram->Stop());
    // Checked again after Stop: stopping adds no second booking.
    QCOMPARE(Count(*FStub, booking), 1);
}

QTEST_GUILESS_MAIN(TestStoredDmsSettings)
#include "tst_StoredDmsSettings.moc"
