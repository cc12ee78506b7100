/*
 * End-to-end release tests that wire a connector to a TBusRig or TUnitRig and to a
 * TStubWebService. The stub checks each request's "amx" authorization header with its own HMAC
 * code and counts refusals in FBadSignatures. init builds a fresh environment and stub for each
 * test, and cleanup drops them. The responder answers order-list queries with an empty success and
 * every other path with FOrderAnswer, which each test sets before anything sends a request.
 * Verdicts are read from the emulated bus or unit, or from a TVerdictTap on the connector's relay.
 */
#include <optional>

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "AliveTestRunner.h"
#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ConnectorRouter.h"
#include "DmsTestSupport.h"
#include "IndependentHmac.h"
#include "IniFile.h"
#include "KmxBus.h"
#include "NetworkUnits.h"
#include "PendingRequests.h"
#include "RecordDelivery.h"
#include "SettingStore.h"
#include "StubWebService.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "UnitRecordCapture.h"
#include "UnitRegistry.h"
#include "VaudisXConnector.h"
#include "VaudisXRest.h"
#include "VerdictTap.h"
#include "XmlTestEnv.h"

// VaudisX end to end: the emulated controller or unit asks, the REST stub
// checks the signature on its own and answers, the verdict comes back.
class TestVaudisXRelease : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void BusReleaseThenRecord_data();
    void BusReleaseThenRecord();
    void UnitReleaseAndDuplicateDropped();
    void UnitSignsWithItsOwnDealerRow_data();
    void UnitSignsWithItsOwnDealerRow();
    void BadSignatureRefuses();
    void DiagnosticForAliveTest_data();
    void DiagnosticForAliveTest();
    void AliveTestTakesTheEnteredValues_data();
    void AliveTestTakesTheEnteredValues();

private:
    // Sets software, connection and a 5 s REST time-out; the key given here is what the connector
    // signs with.
    void Configure(TVaudisXConnector &connector, const QString &key);

    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    QByteArray FOrderAnswer;
    // The stub checks signatures with this key; passing another key to Configure makes every
    // request fail the check.
    QString FStubKey = "ApiKey-1";
    int FBadSignatures = 0;
};

namespace {

// The stub's own check of an "amx" header against the request it came with.
bool SignatureValid(const QString &baseUrl, const TStubWebService::TRequest &r, const QString &key)
{
    // The header is looked up under its lowercase name.
    const QString header = QString::fromLatin1(r.Headers.value("authorization"));
    if (!header.startsWith("amx "))
        return false;
    // The five colon-separated fields are app id, signature, nonce, subsystem and timestamp, as in
    // "amx Tarvex:<mac>:abc123XYZ:OilBar:1700000000".
    const QStringList parts = header.mid(4).split(':');
    if (parts.size() != 5)
        return false;
    const QUrl base(baseUrl);
    // The stub only receives the path with its query, so the full URL that was signed is rebuilt
    // from the stub's scheme, host and port.
    const QString url =
        base.scheme() + "://" + base.host() + ":" + QString::number(base.port()) + QString::fromLatin1(r.Path);
    // The lowercased URL is percent-encoded except for the listed characters, and blanks then
    // become '+'.
    QByteArray encoded = QUrl::toPercentEncoding(url.toLower(), "*@$!'() ", "~");
    encoded.replace(' ', '+');
    QString lowered;
    // toPercentEncoding writes uppercase hex, so the two digits after each '%' are lowercased, for
    // example "%2F" becomes "%2f".
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            lowered += '%' + QString::fromLatin1(encoded.mid(i + 1, 2)).toLower();
            i += 2;
        } else {
            lowered += QLatin1Char(encoded[i]);
        }
    }
    // The signed text is app id, "GET", encoded URL, timestamp, nonce and subsystem.
    const QString text = parts[0] + "GET" + lowered + parts[4] + parts[2] + parts[3];
    // Both key and text are lowercased before the HMAC, and the Base64 result must equal the
    // header's second field.
    const QByteArray mac = IndependentHmacSha256(key.toLower().toLatin1(), text.toLower().toLatin1()).toBase64();
    return mac == parts[1].toLatin1();
}

// Builds an order answer with one spare part; the quantity is spliced in raw, so callers pass a
// bare number or a quoted string such as "\"9\"".
QByteArray OrderAnswer(const QByteArray &orderNo, const QByteArray &quantity)
{
    return R"({"status":"success","message":{"messageType":"I","message":"ok"},"data":[{"orderNo":")" + orderNo
        + R"(","orderType":"normal","status":"open","orderPositions":{"sparepart":[{"sparepartNo":"1",)"
          R"("sparepartDescription":"OIL41","sparepartQuantity":)"
        + quantity + "}]}}]}";
}

} // namespace

void TestVaudisXRelease::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FBadSignatures = 0;
    FStub->Responder = [this](const TStubWebService::TRequest &r) -> QByteArray {
        // A refused signature gets an error body and is counted, so tests can assert that none
        // occurred.
        if (!SignatureValid(FStub->Url(), r, FStubKey)) {
            ++FBadSignatures;
            return R"({"status":"error","message":{"messageType":"E","message":"signature"}})";
        }
        // Order-list queries, as sent by the diagnostic, get an empty success.
        if (r.Path.contains("/service/order?"))
            return R"({"status":"success","data":[]})";
        return FOrderAnswer;
    };
}

void TestVaudisXRelease::cleanup()
{
    FStub.reset();
    FEnv.reset();
}

void TestVaudisXRelease::Configure(TVaudisXConnector &connector, const QString &key)
{
    connector.SetSoftware(pVaudisX);
    connector.SetConnection({ FStub->Url(), "Tarvex", key, "OilBar", "vx" });
    connector.Rest().SetTimeoutMs(5000);
}

void TestVaudisXRelease::BusReleaseThenRecord_data()
{
    QTest::addColumn<QByteArray>("quantity");
    QTest::addColumn<QString>("flag");
    // With 5.0 on the order the request is released and the answer carries flag "1"; with 1.5 it
    // is refused with "0".
    QTest::newRow("enough on the order releases") << QByteArray("5.0") << "1";
    QTest::newRow("too little refuses") << QByteArray("1.5") << "0";
}

void TestVaudisXRelease::BusReleaseThenRecord()
{
    QFETCH(QByteArray, quantity);
    QFETCH(QString, flag);
    FOrderAnswer = OrderAnswer("42", quantity);
    FEnv->AddQuality(3, 2, 41, "OIL41");
    // The region and dealer of this row reappear in the query checked below.
    FEnv->SetDealer(3, "DE", "200", "12345");
    TKmxPoint request;
    request.State = 1;
    // The line carries the order as 11 digits; the connector strips the zeros, so the URL asks for
    // "42".
    request.Order = "00000000042";
    request.Quantity = 2000;
    request.Position = "0003";
    TBusRig rig(*FEnv, pVaudisX, request);
    TVaudisXConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector, FStubKey);
    connector.RegisterWith(rig.Router());
    // Finished dispensings from the engine's capture are delivered to the connector, which makes
    // the record step below reach it.
    connector.RegisterDelivery(rig.Engine().Capture().Delivery());
    QVERIFY2(rig.Connect(), qPrintable(rig.ErrorText()));
    TKmxBus &bus = rig.Bus();

    // The answer on the line is "2F", the 11-digit order, the flag and the position, for example
    // "2F000000000421" followed by "0003".
    QTRY_VERIFY_WITH_TIMEOUT(bus.Received().contains("2F00000000042" + flag + "0003"), 10000);
    QCOMPARE(FStub->Requests.size(), 1);
    QCOMPARE(FBadSignatures, 0);
    QVERIFY(FStub->Requests.first().Path.startsWith("/dms/vx/service/order/42?region=200&dealer=12345"));
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    // Section "22" of xml.dat gets the order only when released.
    QCOMPARE(xmlDat.ReadString("22", "ORDER_NO"), flag == "1" ? QString("42") : QString());
    if (flag == "1") {
        QCOMPARE(xmlDat.ReadString("22", "SPAREPART_NO"), QString("OIL41"));
        QCOMPARE(xmlDat.ReadString("22", "DEALER"), QString("12345"));
    }
    // The pair stays remembered after either verdict.
    QCOMPARE(connector.DoppelOrders().Entries(), QStringList { "42@OIL41" });

    TKmxPoint finished = request;
    // State 3 with 1800 reports the dispensing as finished, which must store exactly one row.
    finished.State = 3;
    finished.Quantity = 1800;
    bus.SetPoint('2', 2, finished);
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 10000);
    // The stored dispensing lets the order be asked for again at once.
    QVERIFY(connector.DoppelOrders().Entries().isEmpty());
}

void TestVaudisXRelease::UnitReleaseAndDuplicateDropped()
{
    // The quantity comes as text, "9".
    FOrderAnswer = OrderAnswer("4711", "\"9\"");
    FEnv->AddQuality(1, 1, 11, "OIL11");
    TUnitRig rig(*FEnv, pVaudisX);
    TVaudisXConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector, FStubKey);
    connector.RegisterWith(rig.Router());
    connector.RegisterDelivery(rig.Units().Records().Delivery());
    QVERIFY(rig.Start("W1"));
    TUnitEmulator &unit = rig.Unit();

    QVERIFY(unit.SendOrder("W1", 0, "4711", 1, 2000));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    // Only two of the answer's blank-separated fields are checked.
    const QStringList fields = unit.Telegrams().first().split(QLatin1Char(' '));
    QCOMPARE(fields.value(0), QString("9"));
    QCOMPARE(fields.value(3), QString("2"));
    QCOMPARE(FBadSignatures, 0);
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    // For a unit, the xml.dat section is the unit's name.
    QCOMPARE(xmlDat.ReadString("W1", "ORDER_NO"), QString("4711"));

    // The same question again while the first is remembered: no second fetch, no answer.
    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    const TReleaseRequest again = TReleaseRequest::ForUnit(pVaudisX, "W1", "4711", "1", 2.0, "011");
    connector.RequestRelease(again);
    // The same pair is still remembered, so no answer may come; 300 ms is the window in which one
    // would have to appear.
    QVERIFY(!answers.wait(300));
    // The request count is still 1: the duplicate was dropped before any fetch.
    QCOMPARE(FStub->Requests.size(), 1);
}

void TestVaudisXRelease::UnitSignsWithItsOwnDealerRow_data()
{
    QTest::addColumn<bool>("ownRow");
    QTest::addColumn<QByteArray>("query");
    // A dealer row numbered unit ID + 100 wins; without it, row 1's values are used.
    QTest::newRow("the unit's own row") << true << QByteArray("?region=300&dealer=77777");
    QTest::newRow("no row: the first controller's") << false << QByteArray("?region=100&dealer=11111");
}

void TestVaudisXRelease::UnitSignsWithItsOwnDealerRow()
{
    QFETCH(bool, ownRow);
    QFETCH(QByteArray, query);
    FOrderAnswer = OrderAnswer("4711", "\"9\"");
    FEnv->AddQuality(1, 1, 11, "OIL11");
    FEnv->SetDealer(1, "DE", "100", "11111");
    TUnitRig rig(*FEnv, pVaudisX);
    TVaudisXConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector, FStubKey);
    connector.RegisterWith(rig.Router());
    connector.RegisterDelivery(rig.Units().Records().Delivery());
    QVERIFY(rig.Start("W1"));
    const TUnitRegistry &registry = rig.Units().Registry();
    // The unit's ID column is its registry number, which gives the dealer row to add, for example
    // row 105 for unit 5.
    const int unitNumber = registry.Cell(registry.Find("W1"), TUnitRegistry::colID).toInt();
    QVERIFY(unitNumber > 0);
    // The row is added after the unit reported in, so the dealer row is looked up when the order
    // is checked.
    if (ownRow)
        FEnv->AddDealer(unitNumber + 100, "AT", "300", "77777");

    QVERIFY(rig.Unit().SendOrder("W1", 0, "4711", 1, 2000));
    QTRY_COMPARE_WITH_TIMEOUT(FStub->Requests.size(), 1, 10000);
    QCOMPARE(FBadSignatures, 0);
    const QByteArray path = FStub->Requests.first().Path;
    // The actual path is printed if the test fails.
    QVERIFY2(path.startsWith("/dms/vx/service/order/4711" + query), path.constData());
}

void TestVaudisXRelease::BadSignatureRefuses()
{
    FOrderAnswer = OrderAnswer("42", "9");
    TVaudisXConnector connector(FEnv->Context(), FEnv->Connection());
    // With the wrong key every request is refused by the stub, and the connector must answer with
    // a refusal.
    Configure(connector, "wrong-key");
    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    connector.RequestRelease(TReleaseRequest::ForUnit(pVaudisX, "W7", "42", "2", 1.0, "011"));
    QVERIFY(answers.wait(10000));
    // Exactly one fetch was made and refused.
    QCOMPARE(FBadSignatures, 1);
    QCOMPARE(answers.first().value(4).toBool(), false);
    // Argument 3 is the message text; argument 0 is the order padded to 11 digits, and argument 1
    // is the position "2" padded to "0002".
    QCOMPARE(answers.first().value(3).toString(), QString("ADR [W7][1] = Error xml.dat"));
    QCOMPARE(answers.first().value(0).toString(), QString("00000000042"));
    QCOMPARE(answers.first().value(1).toString(), QString("0002"));
}

void TestVaudisXRelease::DiagnosticForAliveTest_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ok");
    // FStubKey is a member initialised at declaration, so it already holds the stub's key when the
    // rows are built.
    QTest::newRow("right key") << FStubKey << true;
    QTest::newRow("wrong key") << "other" << false;
}

void TestVaudisXRelease::DiagnosticForAliveTest()
{
    QFETCH(QString, key);
    QFETCH(bool, ok);
    TVaudisXConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector, key);
    std::optional<bool> verdict;
    // The callback reports pass or fail; the verdict is polled because it arrives only after the
    // HTTP round trip.
    connector.Diagnostic(connector.Connection(), [&verdict](bool passed) { verdict = passed; });
    QTRY_VERIFY_WITH_TIMEOUT(verdict.has_value(), 10000);
    QCOMPARE(*verdict, ok);
    QCOMPARE(FStub->Requests.size(), 1);
    // The diagnostic asks for the order list, which the responder answers with an empty success.
    QVERIFY(FStub->Requests.first().Path.contains("/service/order?"));
}

void TestVaudisXRelease::AliveTestTakesTheEnteredValues_data()
{
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<QString>("enteredKey");
    QTest::addColumn<bool>("passes");
    // A fresh installation has no stored key and no stored URL.
    QTest::newRow("fresh installation, right key") << QString() << FStubKey << true;
    QTest::newRow("right key stored, wrong key entered") << FStubKey << "wrong-key" << false;
    QTest::newRow("wrong key stored, right key entered") << "wrong-key" << FStubKey << true;
}

void TestVaudisXRelease::AliveTestTakesTheEnteredValues()
{
    QFETCH(QString, storedKey);
    QFETCH(QString, enteredKey);
    QFETCH(bool, passes);
    TVaudisXConnector connector(FEnv->Context(), FEnv->Connection());
    connector.SetSoftware(pVaudisX);
    connector.Rest().SetTimeoutMs(5000);
    // An empty stored key also leaves the URL empty, as in a fresh installation.
    const TXmlConnection stored { storedKey.isEmpty() ? QString() : FStub->Url(), "Tarvex", storedKey, "OilBar", "vx" };
    connector.SetConnection(stored);
    const TSettingStore store(FEnv->Connection());
    // The stored values must be in the setting row before the runner starts, so that a failed test
    // can be seen to leave them in place.
    QVERIFY(store.Update([&stored](TSettingRow &row) { stored.ToRow(row); }));
    TAliveTestRunner runner(FEnv->JobEnv(pVaudisX));
    // The runner's diagnostic goes to the connector with the values entered, not the ones stored.
    runner.SetDiagnostic([&connector](const TXmlConnection &entered, std::function<void(bool)> done) {
        connector.Diagnostic(entered, std::move(done));
    });
    QSignalSpy outcome(&runner, &TAliveTestRunner::Outcome);

    QVERIFY(runner.Start({ FStub->Url(), "Tarvex", enteredKey, "OilBar", "vx" }, false, false));
    QVERIFY(outcome.wait(10000));
    // The second argument of Outcome is the pass flag.
    QCOMPARE(outcome.first().at(1).toBool(), passes);
    // The alive test makes one request.
    QCOMPARE(FStub->Requests.size(), 1);
    // Only values that passed are stored; failed ones leave the old in place.
    TSettingRow row;
    // The setting row is read back after the run to see which key was kept.
    QCOMPARE(store.Read(row), TSettingStore::srRead);
    QCOMPARE(TXmlConnection::FromRow(row).Password, passes ? enteredKey : storedKey);
}

QTEST_GUILESS_MAIN(TestVaudisXRelease)
#include "tst_VaudisXRelease.moc"
