/*
 * Runs the WEGOS connector against stub SOAP services that demand HTTP basic authentication.
 * Answer serves as the stub responder: it counts bad credentials in FUnauthorised and returns
 * canned SAP RFC replies for the check-open-order and import-position calls, and Calls filters a
 * stub's request log by RFC function. Tests cover the bus flow and the unit flow (check, duplicate
 * suppression, booking), offline switches, settings storage, the SOAPAction header, client
 * certificates and time-outs. The TLS cases use a per-test stub listening with certificates from a
 * PKI built once in initTestCase. Settings are written with StoreSettings or TSettingStore before
 * ReadWegosConfiguration runs, because the connector reads them at that point.
 */
#include <optional>

#include <QSignalSpy>
#include <QTest>

#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ConnectorRouter.h"
#include "DmsTestSupport.h"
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
#include "VerdictTap.h"
#include "WegosConnector.h"
#include "XmlTestEnv.h"

// WEGOS end to end against a SOAP stub that checks the basic authentication:
// release questions of the bus and of a unit, and the booking afterwards.
class TestWegosRelease : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void BusCheckThenBooking_data();
    void BusCheckThenBooking();
    void UnitCheckDuplicateAndBooking();
    void OfflineSwitches_data();
    void OfflineSwitches();
    void SettingsRoundTrip();
    void SoapActionNamesEachFunction_data();
    void SoapActionNamesEachFunction();
    void ClientCertificate_data();
    void ClientCertificate();
    void TimeOutBoundsEachPhase_data();
    void TimeOutBoundsEachPhase();

private:
    // Writes the URL, the credentials Answer accepts, both switches and the time-out into
    // T_SETTING row 1; an empty url means the shared FStub.
    void StoreSettings(bool sendPos, bool sendMechanic, const QString &url = {}, int timeout = 5);
    // The WEGOS service at stub, asked by a unit through a connector set up
    // from the configuration: the verdict it gets, and the error.ini lines.
    bool UnitAsks(TStubWebService &stub, QStringList *errors = nullptr);
    // Canned responder shared by FStub and the per-test TLS stubs.
    QByteArray Answer(const TStubWebService::TRequest &r);

    // Test CA, server certificate and client certificates, including those of a second CA named
    // other; created once for all tests.
    TTestPki FPki;
    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    // Text placed in EV_SUCCESS of check answers: True releases and X refuses in the bus rows.
    QByteArray FCheckSuccess = "True";
    // Requests whose Authorization header did not match the stored credentials.
    int FUnauthorised = 0;
};

namespace {

// Wraps content in a SOAP envelope whose body element is the function name plus .Response in the
// SAP RFC namespace.
QByteArray Response(const QByteArray &function, const QByteArray &content)
{
    return "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body><n0:"
        + function + ".Response xmlns:n0=\"urn:sap-com:document:sap:rfc:functions\">" + content + "</n0:" + function
        + ".Response></soap-env:Body></soap-env:Envelope>";
}

// Matches "<urn:" + function followed by a space, so a function whose name merely starts with the
// same text is not counted.
QList<TStubWebService::TRequest> Calls(const TStubWebService &stub, const QByteArray &function)
{
    QList<TStubWebService::TRequest> calls;
    for (const auto &r : stub.Requests)
        if (r.Body.contains("<urn:" + function + " "))
            calls.append(r);
    return calls;
}

} // namespace

// Client certificates are created alongside the CA; ClientCertificate uses both the trusted ones
// and those of the other CA.
void TestWegosRelease::initTestCase() { QVERIFY(FPki.Create() && FPki.CreateClients()); }

QByteArray TestWegosRelease::Answer(const TStubWebService::TRequest &r)
{
    // Only "Basic" plus the base64 of the id and password that StoreSettings writes is accepted;
    // anything else gets a non-SOAP "denied".
    if (r.Headers.value("authorization") != "Basic " + QByteArray("client-id:se$cret").toBase64()) {
        ++FUnauthorised;
        return "denied";
    }
    // The check always answers order 731 with the current FCheckSuccess text, whatever order was
    // asked.
    if (r.Body.contains("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD"))
        return Response("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD",
            "<EV_SUCCESS>" + FCheckSuccess + "</EV_SUCCESS><EV_VBELN>731</EV_VBELN>");
    if (r.Body.contains("_-WEGOS_-RFC_OIL_IMPORT_POS"))
        return Response("_-WEGOS_-RFC_OIL_IMPORT_POS", "<EV_SUCCESS>true</EV_SUCCESS>");
    // Other functions, such as OIL_OPEN_ORDERS, get a non-SOAP reply; SoapActionNamesEachFunction
    // only waits for the callback to fire.
    return "?";
}

void TestWegosRelease::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FUnauthorised = 0;
    FCheckSuccess = "True";
    FStub->Responder = [this](const TStubWebService::TRequest &r) { return Answer(r); };
}

void TestWegosRelease::cleanup()
{
    FStub.reset();
    FEnv.reset();
}

void TestWegosRelease::StoreSettings(bool sendPos, bool sendMechanic, const QString &url, int timeout)
{
    QSqlQuery q(FEnv->Db());
    q.prepare("UPDATE T_SETTING SET Url = ?, Username = ?, Passwort = ?, send_posquery = ?, send_mechanic_no = ?, "
              "timeout = ? WHERE ID = 1");
    // Bind order must follow the placeholders: Url, Username, Passwort, send_posquery,
    // send_mechanic_no, timeout.
    q.addBindValue(url.isEmpty() ? FStub->Url() : url);
    q.addBindValue("client-id");
    q.addBindValue("se$cret");
    q.addBindValue(sendPos ? 1 : 0);
    q.addBindValue(sendMechanic ? 1 : 0);
    q.addBindValue(timeout);
    QVERIFY(q.exec());
}

bool TestWegosRelease::UnitAsks(TStubWebService &stub, QStringList *errors)
{
    // Per-test stubs start without a responder, so Answer is installed on the given stub here.
    stub.Responder = [this](const TStubWebService::TRequest &r) { return Answer(r); };
    // Trust and client certificate as the configuration names them.
    TWegosConnector connector(FEnv->Context(), FEnv->Connection());
    connector.SetSoftware(pWegos);
    // A configuration that cannot be read returns false, the same result as a refusal.
    if (!connector.ReadWegosConfiguration())
        return false;
    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    connector.RequestRelease(TReleaseRequest::ForUnit(pWegos, "W3", "731", "1", 1.0, "011"));
    // 15 s is well above the 2 s time-outs used, so a refusal shows up as a verdict rather than a
    // missing one.
    if (!answers.wait(15000))
        return false;
    if (errors) {
        // Collects every value in the EXCEPTION section of error.ini so callers can check what was
        // recorded.
        const TIniFile errorIni(FEnv->Context().Paths().DirUserData + "error.ini");
        for (const QString &key : errorIni.SectionKeys("EXCEPTION"))
            errors->append(errorIni.ReadString("EXCEPTION", key));
    }
    // Argument 4 of UnitAnswered is the release flag.
    return answers.first().value(4).toBool();
}

void TestWegosRelease::ClientCertificate_data()
{
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("released");
    QTest::addColumn<QString>("recorded"); // in error.ini; empty: nothing
    QTest::newRow("certificate of the CA the endpoint trusts")
        << FPki.ClientCertFile() << FPki.ClientKeyFile() << true << QString();
    // With no certificate, or with one from another CA, the stub's handshake fails: the order is
    // refused without any error.ini line.
    QTest::newRow("no certificate configured") << QString() << QString() << false << QString();
    QTest::newRow("certificate of another CA")
        << FPki.ClientCertFile("other") << FPki.ClientKeyFile("other") << false << QString();
    // Unreadable or inconsistent certificate settings are refused with exactly one recorded line
    // naming the problem.
    QTest::newRow("key file missing") << FPki.ClientCertFile() << FPki.ClientKeyFile() + ".gone" << false
                                      << "[WEGOS] CertFile/KeyFile: client key cannot be read";
    QTest::newRow("key without certificate")
        << QString() << FPki.ClientKeyFile() << false << "[WEGOS] CertFile/KeyFile: client certificate and key";
    QTest::newRow("certificate file holds a key only")
        << FPki.ClientKeyFile() << FPki.ClientKeyFile() << false << "holds no PEM certificate";
}

void TestWegosRelease::ClientCertificate()
{
    QFETCH(QString, cert);
    QFETCH(QString, key);
    QFETCH(bool, released);
    QFETCH(QString, recorded);
    // An SAP endpoint that asks for a client certificate of its own CA.
    TStubWebService stub;
    // The stub demands a client certificate issued by the test CA.
    stub.ClientCaFile = FPki.CaFile();
    QVERIFY(stub.Listen(FPki.CertFile(), FPki.KeyFile()));
    StoreSettings(true, false, stub.Url());
    const TIniFile ini = FEnv->Ini();
    // TLS/CAFile lets the connector trust the stub's server certificate; WEGOS/CertFile and
    // KeyFile name the client pair.
    QVERIFY(ini.WriteString("TLS", "CAFile", FPki.CaFile()));
    QVERIFY(ini.WriteString("WEGOS", "CertFile", cert));
    QVERIFY(ini.WriteString("WEGOS", "KeyFile", key));
    QStringList errors;
    QCOMPARE(UnitAsks(stub, &errors), released);
    // The check reaches the stub only when the TLS setup succeeds.
    QCOMPARE(Calls(stub, "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD").size(), released ? 1 : 0);
    if (recorded.isEmpty()) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(recorded), qPrintable(errors.first()));
    }
}

void TestWegosRelease::TimeOutBoundsEachPhase_data()
{
    // Time-out 2 s. The handshake and the answer each come within it, but
    // together later than it: still an answer. A phase that lasts longer
    // than the time-out is a refusal.
    QTest::addColumn<int>("handshakeMs");
    QTest::addColumn<int>("answerMs");
    QTest::addColumn<bool>("released");
    // 1300 + 1300 = 2600 ms exceeds 2000 ms in total, but each phase is under 2000 ms, so the
    // order is released; a single phase of 3500 ms is refused.
    QTest::newRow("each phase within, together over the time-out") << 1300 << 1300 << true;
    QTest::newRow("answer later than the time-out") << 0 << 3500 << false;
    QTest::newRow("handshake later than the time-out") << 3500 << 0 << false;
}

void TestWegosRelease::TimeOutBoundsEachPhase()
{
    QFETCH(int, handshakeMs);
    QFETCH(int, answerMs);
    QFETCH(bool, released);
    TStubWebService stub;
    stub.ClientCaFile = FPki.CaFile();
    stub.HandshakeDelayMs = handshakeMs;
    stub.AnswerDelayMs = answerMs;
    QVERIFY(stub.Listen(FPki.CertFile(), FPki.KeyFile()));
    // Sets a time-out of 2 s.
    StoreSettings(true, false, stub.Url(), 2);
    const TIniFile ini = FEnv->Ini();
    QVERIFY(ini.WriteString("TLS", "CAFile", FPki.CaFile()));
    QVERIFY(ini.WriteString("WEGOS", "CertFile", FPki.ClientCertFile()));
    QVERIFY(ini.WriteString("WEGOS", "KeyFile", FPki.ClientKeyFile()));
    QCOMPARE(UnitAsks(stub), released);
}

void TestWegosRelease::BusCheckThenBooking_data()
{
    QTest::addColumn<QByteArray>("success");
    QTest::addColumn<bool>("sendPos");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QByteArray>("job");
    // True with sendPos yields flag 1 and IV_JOB 41, the quality number given to AddQuality; X
    // without sendPos yields flag 0 and an empty IV_JOB.
    QTest::newRow("True releases, job sent") << QByteArray("True") << true << "1" << QByteArray("<IV_JOB>41</IV_JOB>");
    QTest::newRow("X refuses, job off") << QByteArray("X") << false << "0" << QByteArray("<IV_JOB></IV_JOB>");
}

void TestWegosRelease::BusCheckThenBooking()
{
    QFETCH(QByteArray, success);
    QFETCH(bool, sendPos);
    QFETCH(QString, flag);
    QFETCH(QByteArray, job);
    FCheckSuccess = success;
    StoreSettings(sendPos, false);
    FEnv->AddQuality(3, 2, 41, "OIL41");
    TKmxPoint request;
    request.State = 1;
    request.Order = "00000000731";
    request.Quantity = 3000;
    request.Position = "0002";
    TBusRig rig(*FEnv, pWegos, request);
    TWegosConnector connector(FEnv->Context(), FEnv->Connection());
    connector.SetSoftware(pWegos);
    QVERIFY(connector.ReadWegosConfiguration());
    connector.RegisterWith(rig.Router());
    connector.RegisterDelivery(rig.Engine().Capture().Delivery());
    QVERIFY2(rig.Connect(), qPrintable(rig.ErrorText()));
    TKmxBus &bus = rig.Bus();

    // Expected bus answer: 2F, the 11-digit order, the flag and position 0002.
    QTRY_VERIFY_WITH_TIMEOUT(bus.Received().contains("2F00000000731" + flag + "0002"), 10000);
    const auto checks = Calls(*FStub, "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD");
    QCOMPARE(checks.size(), 1);
    // The padded order 00000000731 reaches SAP as 731, right after the job element.
    QVERIFY2(checks.first().Body.contains(job + "<IV_VBELN>731</IV_VBELN>"), checks.first().Body.constData());
    QCOMPARE(FUnauthorised, 0);
    // The duplicate entry joins the order and the job number 41, unlike Volvo, which uses the
    // quality name.
    QCOMPARE(connector.DoppelOrders().Entries(), QStringList { "731@41" });

    TKmxPoint finished = request;
    finished.State = 3;
    // 12500 is booked as AMOUNT 12.50 in unit L, with two decimals.
    finished.Quantity = 12500;
    bus.SetPoint('2', 2, finished);
    QTRY_COMPARE_WITH_TIMEOUT(Calls(*FStub, "_-WEGOS_-RFC_OIL_IMPORT_POS").size(), 1, 10000);
    const QByteArray booking = Calls(*FStub, "_-WEGOS_-RFC_OIL_IMPORT_POS").first().Body;
    QVERIFY2(booking.contains("<VBELN>731</VBELN>"), booking.constData());
    QVERIFY(booking.contains("<AMOUNT>12.50</AMOUNT><UNIT>L</UNIT><PERSNO></PERSNO>"));
    // The job number is sent with the booking only when sendPos is set.
    QVERIFY(booking.contains(sendPos ? QByteArray("<JOBNR>41</JOBNR>") : QByteArray("<JOBNR></JOBNR>")));
    // The booked order may be asked for again at once.
    QVERIFY(connector.DoppelOrders().Entries().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 5000);
}

void TestWegosRelease::UnitCheckDuplicateAndBooking()
{
    StoreSettings(true, true);
    FEnv->AddQuality(1, 1, 11, "OIL11");
    TUnitRig rig(*FEnv, pWegos);
    TWegosConnector connector(FEnv->Context(), FEnv->Connection());
    connector.SetSoftware(pWegos);
    QVERIFY(connector.ReadWegosConfiguration());
    connector.RegisterWith(rig.Router());
    connector.RegisterDelivery(rig.Units().Records().Delivery());
    QVERIFY(rig.Start("W1"));
    TUnitEmulator &unit = rig.Unit();

    // A ten-digit order with leading zeros is stored in xml.dat under the unit as 731.
    QVERIFY(unit.SendOrder("W1", 0, "0000000731", 4, 2000));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    const QStringList fields = unit.Telegrams().first().split(QLatin1Char(' '));
    QCOMPARE(fields.value(0), QString("9"));
    QCOMPARE(fields.value(3), QString("2"));
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    QCOMPARE(xmlDat.ReadString("W1", "ORDER_NO"), QString("731"));
    QCOMPARE(xmlDat.ReadString("W1", "STOCKS_TYPE_ORDER"), QString("0"));

    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    // The same unit asks again with different zero padding; this counts as a duplicate, so there
    // is no verdict and no second check.
    connector.RequestRelease(TReleaseRequest::ForUnit(pWegos, "W1", "00000000731", "4", 2.0, "011"));
    QVERIFY(!answers.wait(300));
    QCOMPARE(Calls(*FStub, "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD").size(), 1);

    unit.ClearTelegrams();
    // The finishing message carries mechanic 7. With sendMechanic on it is booked as PERSNO 007,
    // beside JOBNR 11 from the unit's quality and POSNR 4.
    QVERIFY(unit.SendOrder("W1", 1, "0000000731", 4, 2000, 7));
    QTRY_COMPARE_WITH_TIMEOUT(Calls(*FStub, "_-WEGOS_-RFC_OIL_IMPORT_POS").size(), 1, 10000);
    const QByteArray booking = Calls(*FStub, "_-WEGOS_-RFC_OIL_IMPORT_POS").first().Body;
    QVERIFY2(booking.contains("<VBELN>731</VBELN><JOBNR>11</JOBNR><POSNR>4</POSNR>"), booking.constData());
    // 2000 is booked as 2.00.
    QVERIFY(booking.contains("<AMOUNT>2.00</AMOUNT>"));
    QVERIFY(booking.contains("<PERSNO>007</PERSNO>"));
    QVERIFY(connector.DoppelOrders().Entries().isEmpty());
    QCOMPARE(FUnauthorised, 0);
}

void TestWegosRelease::OfflineSwitches_data()
{
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("immer");
    QTest::addColumn<bool>("released");
    // Offline, the stored check result decides, unless the always-release switch forces a release.
    QTest::newRow("offline true") << true << false << true;
    QTest::newRow("offline false") << false << false << false;
    QTest::newRow("immer freigabe wins") << false << true << true;
}

void TestWegosRelease::OfflineSwitches()
{
    QFETCH(bool, result);
    QFETCH(bool, immer);
    QFETCH(bool, released);
    StoreSettings(true, true);
    TWegosConnector connector(FEnv->Context(), FEnv->Connection());
    connector.SetSoftware(pWegos);
    QVERIFY(connector.ReadWegosConfiguration());
    connector.SetDebugWindowVisible(true);
    // Both online switches are off, so neither the check nor the booking may contact the stub.
    connector.SetOnlineCheckOpenOrders(false);
    connector.SetCheckOpenOrdersResult(result);
    connector.SetImmerFreigabe(immer);
    connector.SetOnlineImportPos(false);
    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    connector.RequestRelease(TReleaseRequest::ForUnit(pWegos, "W3", "55", "1", 1.0, "011"));
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.first().value(4).toBool(), released);
    QStringList log;
    // Connected after the verdict, so only the transfer's status lines are collected.
    connect(&connector, &TWegosConnector::PrintStatus, this, [&log](const QString &t) { log << t; });
    connector.TransferOrderData("55", "011", "1", "OIL", "001", 1.0, QDate::currentDate(), QTime::currentTime());
    // Even offline, the booking reports result 1 and says it ran offline.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("OIL_IMPORT_POS:Result=1"), 5000);
    QVERIFY(log.contains("Offline=true"));
    QVERIFY(FStub->Requests.isEmpty());
}

void TestWegosRelease::SettingsRoundTrip()
{
    TWegosConnector connector(FEnv->Context(), FEnv->Connection());
    TWEGOSSettings entered;
    // Spaces are trimmed and a slash is appended, and a password holding a quote and SQL text must
    // read back unchanged.
    entered.URL = " https://sap.example/x ";
    entered.User = "u";
    entered.Pw = "p'; DROP TABLE T_SETTING; --";
    entered.SAP_CLIENT = "100";
    entered.Werksnummer = "W001";
    entered.transmit_Pos = true;
    entered.SendMechanicNo = false;
    entered.allow_zero = true;
    entered.timeout = 7;
    QVERIFY(connector.SaveWEGOStoDB(entered));
    // A second connector proves that the values come back from the database, not from the first
    // one's memory.
    TWegosConnector other(FEnv->Context(), FEnv->Connection());
    QVERIFY(other.ReadWegosConfiguration());
    const TWEGOSSettings &read = other.WEGOSSettings();
    QCOMPARE(read.URL, QString("https://sap.example/x/"));
    QCOMPARE(read.Pw, entered.Pw);
    QCOMPARE(read.Werksnummer, QString("W001"));
    QCOMPARE(read.SAP_CLIENT, QString("100"));
    QVERIFY(read.transmit_Pos);
    QVERIFY(!read.SendMechanicNo);
    QVERIFY(read.allow_zero);
    QCOMPARE(read.timeout, 7);
    QVERIFY(read.DataOK);
    QCOMPARE(other.OrderServiceUrl(pWegos), QString("https://sap.example/x/"));
    // A WEGOS connector has no order service URL for pVolvo.
    QCOMPARE(other.OrderServiceUrl(pVolvo), QString());
}

void TestWegosRelease::SoapActionNamesEachFunction_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("prefix");
    // With nothing stored, the SAP RFC namespace ending in a colon is used; a stored prefix gets a
    // slash appended by Packed.
    QTest::newRow("none stored: SAP's RFC prefix") << QString() << "urn:sap-com:document:sap:rfc:functions:";
    QTest::newRow("stored prefix, saved with its slash") << "urn:wegos:soap"
                                                         << "urn:wegos:soap/";
}

void TestWegosRelease::SoapActionNamesEachFunction()
{
    QFETCH(QString, stored);
    QFETCH(QString, prefix);
    StoreSettings(true, false);
    // The prefix as the settings view saves it.
    const TSettingStore store(FEnv->Connection());
    TSettingRow row;
    QCOMPARE(store.Read(row), TSettingStore::srRead);
    TWEGOSSettings settings;
    settings.TakeRow(row);
    settings.SOAPAction = stored;
    settings.Packed().ToRow(row);
    QVERIFY(store.Save(row));
    TWegosConnector connector(FEnv->Context(), FEnv->Connection());
    connector.SetSoftware(pWegos);
    QVERIFY(connector.ReadWegosConfiguration());

    std::optional<bool> checked;
    // Each call is awaited before the next, so the stub log holds them in this order.
    connector.OIL_CHECK_OPEN_ORD("731", "41", [&checked](bool ok) { checked = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(checked.has_value(), 10000);
    std::optional<bool> listed;
    connector.OIL_OPEN_ORDERS([&listed](const QList<QPair<QString, QString>> &) { listed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(listed.has_value(), 10000);

    QCOMPARE(FStub->Requests.size(), 2);
    // The header is the quoted prefix followed directly by the RFC function name.
    QCOMPARE(FStub->Requests.at(0).Headers.value("soapaction"),
        '"' + (prefix + "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD").toUtf8() + '"');
    QCOMPARE(FStub->Requests.at(1).Headers.value("soapaction"),
        '"' + (prefix + "_-WEGOS_-RFC_OIL_OPEN_ORDERS").toUtf8() + '"');
}

QTEST_GUILESS_MAIN(TestWegosRelease)
#include "tst_WegosRelease.moc"
