#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "DispensingRecord.h"
#include "DmsStubs.h"
#include "DracarConnector.h"
#include "HostileDms.h"
#include "HttpJob.h"
#include "LineListModel.h"
#include "MaximoConnector.h"
#include "MonitorOutput.h"
#include "OrderCheckVerdict.h"
#include "RamosConnector.h"
#include "StubWebService.h"
#include "VaudisXConnector.h"
#include "VaudisXRest.h"
#include "VerdictTap.h"
#include "VolvoConnector.h"
#include "WegosConnector.h"
#include "XmlOrderDispatcher.h"
#include "XmlOrderReporter.h"
#include "XmlTestEnv.h"

namespace {

// Every connector's own guard, short for the test (the WEGOS time-out is
// whole seconds, at least 2).
constexpr int GUARD_MS = 2000;

enum TFault
{
    fAnswers, // a healthy service that releases: the rig itself works
    fHang,
    fReset,
    fTrickle,
    fTruncated,
    fGarbage,
    fStatus500, // an error status, with the body that would otherwise release
    fUnreadable, // 200 with text that is no answer of the service
    fSoapFault // 500 with a SOAP fault
};

// The verdict a connector must give when its DMS cannot be reached: none
// (the point is neither released nor refused and asks again: XML family,
// Maximo, DRACAR+, RAMOS on a transport failure) or a refusal.
enum TOutcome
{
    oReleased,
    oNone,
    oRefused
};

// What each system's DMS answers when it releases order 100988 for OIL41.
QByteArray ReleaseBody(TSoftware software)
{
    switch (software) {
    case pEcaros:
        return QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MESSAGE><RESULT><RESPONSE NAME=\"GetOrder\"><DATA>"
            "<ORDER><ORDER_NO>100988</ORDER_NO><ORDER_TYPE TYPE=\"Normal\" ACTION=\"Normal\"/>"
            "<ORDER_STATUS>Active</ORDER_STATUS></ORDER><ORDER_ITEM><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART>"
            "<SPAREPART_NO>OIL41</SPAREPART_NO><STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
            "</DATA></RESPONSE></RESULT></MESSAGE>");
    case pQNT:
        return MaximoAnswer("100988", "J");
    case pDracar:
        return DracarCheckAnswer("false");
    case pRamos:
        return RamosAnswer("ordercheck", "true");
    case pVaudisX:
        return R"({"status":"success","message":{"messageType":"I","message":"ok"},"data":[{"orderNo":"100988",)"
               R"("orderType":"normal","status":"open","orderPositions":{"sparepart":[{"sparepartNo":"1",)"
               R"("sparepartDescription":"OIL41","sparepartQuantity":5.0}]}}]})";
    case pWegos:
        return "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body>"
               "<n0:_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD.Response xmlns:n0=\"urn:sap-com:document:sap:rfc:functions\">"
               "<EV_SUCCESS>True</EV_SUCCESS><EV_VBELN>100988</EV_VBELN></n0:_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD.Response>"
               "</soap-env:Body></soap-env:Envelope>";
    case pVolvo:
        return R"({"recordtype":"REC1","returncode":"00","ordernumber":100988})";
    default:
        return {};
    }
}

const QByteArray SOAP_FAULT =
    "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body><soap-env:Fault>"
    "<faultcode>soap-env:Server</faultcode><faultstring>RFC_OIL_CHECK_OPEN_ORD not reachable</faultstring>"
    "</soap-env:Fault></soap-env:Body></soap-env:Envelope>";

// 1.00 l of OIL41 at controller '2' (address 3), point 2, order 100988.
TDispensingRecord Record()
{
    TDispensingRecord r;
    r.KMX = "2";
    r.ADR = 3;
    r.POINT = 2;
    r.Status = 1;
    r.Volume = 1.0;
    r.Auftrag = "00000100988";
    r.Ordernumber = "100988";
    r.DispensingDate = QDate(2024, 3, 1);
    r.DispensingTime = QTime(11, 30);
    r.Productnumber = "041";
    r.Productname = "OIL41";
    r.Usernumber = "007";
    r.SequenceNumber = "0001";
    return r;
}

// One web-service connector of the table, set up as its settings store it,
// asked once for order 100988 by point 2 of controller '2' and given one
// finished dispensing to book where its system takes bookings by web service.
class TOutageRig : public QObject
{
public:
    TOutageRig(TXmlTestEnv &env, TSoftware software, const QString &url, const QString &tokenUrl)
        : FEnv(env)
        , FSoftware(software)
    {
        const TXmlConnection access { url, "dmsuser", "s3cret pass", "OilBar", "vx" };
        const auto source = [access] { return access; };
        switch (software) {
        case pEcaros: {
            auto *dispatcher = new TXmlOrderDispatcher(Guarded(env.JobEnv(pEcaros)), this);
            dispatcher->SetConnection(access);
            connect(dispatcher, &TXmlOrderDispatcher::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [dispatcher](const TReleaseRequest &r) { dispatcher->RequestRelease(r); };
            auto *reporter = new TXmlOrderReporter(Guarded(env.JobEnv(pEcaros)), this);
            reporter->SetConnection(access);
            FBook = [reporter] { reporter->StoreAndReport(Record()); };
            FConfirmed = QStringLiteral("T");
            break;
        }
        case pQNT: {
            auto *maximo = new TMaximoConnector(env.Context(), source, this, &env.Network);
            maximo->SetTimeoutMs(GUARD_MS);
            connect(maximo, &TMaximoConnector::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [maximo](const TReleaseRequest &r) { maximo->RequestRelease(r); };
            break;
        }
        case pDracar: {
            auto *dracar = new TDracarConnector(env.Context(), env.Connection(), source, this, &env.Network);
            dracar->SetTimeoutMs(GUARD_MS);
            connect(dracar, &TDracarConnector::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [dracar](const TReleaseRequest &r) { dracar->RequestRelease(r); };
            FBook = [this, dracar] { dracar->TransferOrderData(TDispensingRecord::FromSqlRecord(StoreWaiting()), 0); };
            FConfirmed = QStringLiteral("d");
            break;
        }
        case pRamos: {
            const TIniFile ini = env.Ini();
            ini.WriteString("Ramos", "OrderUrl", url);
            ini.WriteString("Ramos", "TransactionUrl", url);
            ini.WriteString("Ramos", "User", "dmsuser");
            ini.WriteString("Ramos", "Pw", "s3cret pass");
            auto *ramos = new TRamosConnector(env.Context(), env.Connection(), this, &env.Network);
            ramos->SetTimeoutMs(GUARD_MS);
            connect(ramos, &TRamosConnector::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [ramos](const TReleaseRequest &r) { ramos->RequestRelease(r); };
            FBook = [this, ramos] { ramos->TransferOrderData(StoreWaiting().value("ID").toInt(), 0); };
            FConfirmed = QStringLiteral("d");
            break;
        }
        case pVaudisX: {
            auto *vaudisX = new TVaudisXConnector(env.Context(), env.Connection(), this, &env.Network);
            vaudisX->SetSoftware(pVaudisX);
            vaudisX->SetConnection(access);
            vaudisX->Rest().SetTimeoutMs(GUARD_MS);
            connect(&vaudisX->Relay(), &TOrderCheckRelay::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [vaudisX](const TReleaseRequest &r) { vaudisX->RequestRelease(r); };
            break;
        }
        case pWegos: {
            QSqlQuery q(env.Db());
            q.prepare("UPDATE T_SETTING SET Url = ?, Username = ?, Passwort = ?, timeout = ? WHERE ID = 1");
            q.addBindValue(url);
            q.addBindValue("dmsuser");
            q.addBindValue("s3cret pass");
            q.addBindValue(GUARD_MS / 1000);
            q.exec();
            auto *wegos = new TWegosConnector(env.Context(), env.Connection(), this, &env.Network);
            wegos->SetSoftware(pWegos);
            wegos->ReadWegosConfiguration();
            connect(&wegos->Relay(), &TOrderCheckRelay::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [wegos](const TReleaseRequest &r) { wegos->RequestRelease(r); };
            FBook = [wegos] {
                const TDispensingRecord r = Record();
                wegos->TransferOrderData(r.Ordernumber, r.Productnumber, r.Position, r.Productname, r.Usernumber,
                    r.Volume, r.DispensingDate, r.DispensingTime);
            };
            break;
        }
        case pVolvo: {
            auto *volvo = new TVolvoConnector(env.Context(), env.Connection(), this, &env.Network);
            volvo->SetSoftware(pVolvo);
            TVOLVO_Data s;
            s.URL = url;
            s.TOKEN_URL = tokenUrl;
            s.Username = "tarvex";
            s.Password = "key";
            s.Market_Code = "DE";
            s.DQP = "P";
            s.dealer = "1020";
            s.branch = "3";
            s.Timeout = GUARD_MS / 1000;
            volvo->Protokoll_Volvo_Save(s);
            connect(&volvo->Relay(), &TOrderCheckRelay::Decided, &Tap(), &TVerdictTap::ApplyVerdict);
            FAsk = [volvo](const TReleaseRequest &r) { volvo->RequestRelease(r); };
            FBook = [volvo] {
                const TDispensingRecord r = Record();
                volvo->TransferOrderData_Thread_Start(
                    r.Ordernumber, r.Productname, r.Volume, r.DispensingDate, r.DispensingTime);
            };
            break;
        }
        default:
            break;
        }
    }

    void Ask() { FAsk(TReleaseRequest::ForPoint(FSoftware, 3, 2, '2', '2', "   00100988", "0001", 1.0, 41)); }
    // False when the system takes no booking by web service.
    bool Book()
    {
        if (!FBook)
            return false;
        FBook();
        return true;
    }
    // Every HTTP exchange of the connector has ended.
    bool Idle() const { return findChildren<THttpJob *>().isEmpty(); }
    // The stored record carries the mark of a confirmed booking.
    bool Confirmed() const
    {
        const QList<QSqlRecord> rows = FEnv.Rows();
        return !FConfirmed.isEmpty() && !rows.isEmpty() && rows.first().value("Xml").toString() == FConfirmed;
    }

    QList<QPair<QString, QString>> Verdicts; // telegram, status text

private:
    void Verdict(const QString &telegram, const QString &text) { Verdicts.append({ telegram, text }); }

    static TXmlJobEnv Guarded(TXmlJobEnv env)
    {
        env.TimeoutMs = GUARD_MS;
        return env;
    }

    // The dispensing as the transfer timer finds it: stored, waiting.
    QSqlRecord StoreWaiting()
    {
        QSqlQuery q(FEnv.Db());
        q.exec("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, Usernumber, "
               "Volume, Status, DispensingDate, DispensingTime, Xml, Region) VALUES ('100988', '041', 'OIL41', '2', "
               "'2', '007', 1.0, 1, '2024-03-01', '11:30:00', '+', '0')");
        return FEnv.Rows().value(0);
    }

    // The bus the verdicts are answered through, made when first needed.
    TVerdictTap &Tap()
    {
        if (!FTap) {
            FTap = std::make_unique<TVerdictTap>();
            connect(FTap.get(), &TVerdictTap::PointAnswered, this, &TOutageRig::Verdict);
        }
        return *FTap;
    }

    TXmlTestEnv &FEnv;
    TSoftware FSoftware;
    std::unique_ptr<TVerdictTap> FTap;
    std::function<void(const TReleaseRequest &)> FAsk;
    std::function<void()> FBook;
    QString FConfirmed;
};

} // namespace

// A web-service DMS that cannot be reached, or answers with an error, never
// releases: every connector, against every fault the XML connector is known
// to meet, refuses (or, where its system's rule is to ask again, gives no
// verdict) and says why where the user sees it; a booking reaches the
// service once and is not taken for confirmed.
class TestDmsOutage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unreachableServiceNeverReleases_data();
    void unreachableServiceNeverReleases();

private:
    TStubWebService FToken; // the Volvo GDS token service, healthy throughout
};

void TestDmsOutage::initTestCase()
{
    QVERIFY(FToken.Listen());
    FToken.Answer = R"({"access_token":"tok-1","expires_in":60})";
}

void TestDmsOutage::unreachableServiceNeverReleases_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown"); // in the verdict's status text, else in the XML monitor

    const QString released = QStringLiteral("ADR [2][2] = ");
    const QString refused = QStringLiteral("ADR [2][2] = Error xml.dat");
    const QList<QPair<TSoftware, const char *>> systems { { pEcaros, "ec@ros 2" }, { pQNT, "Maximo" },
        { pDracar, "DRACAR+" }, { pRamos, "RAMOS" }, { pVaudisX, "VaudisX" }, { pWegos, "WEGOS" },
        { pVolvo, "VOLVO GDS" } };
    const QList<QPair<TFault, const char *>> faults { { fHang, "hangs" }, { fReset, "resets the connection" },
        { fTrickle, "answers byte by byte" }, { fTruncated, "answer cut short" }, { fGarbage, "no HTTP at all" },
        { fStatus500, "HTTP 500" } };
    for (const auto &[software, name] : systems) {
        // The systems that ask again decide nothing without an answer; the
        // others refuse with the status text of a failed check.
        const bool asksAgain = software == pEcaros || software == pQNT || software == pDracar || software == pRamos;
        QTest::addRow("%s: service answers", name) << int(software) << int(fAnswers) << int(oReleased) << released;
        for (const auto &[fault, faultName] : faults) {
            QTest::addRow("%s: %s", name, faultName) << int(software) << int(fault) << int(asksAgain ? oNone : oRefused)
                                                     << (asksAgain ? QStringLiteral("HTTP") : refused);
        }
    }
    // An answer that is no answer of the service: the XML family and DRACAR+
    // read it as a refusal, Maximo and RAMOS as no answer.
    QTest::addRow("ec@ros 2: unreadable answer") << int(pEcaros) << int(fUnreadable) << int(oRefused) << "check FALSE";
    QTest::addRow("Maximo: unreadable answer") << int(pQNT) << int(fUnreadable) << int(oNone) << "XML Exception";
    QTest::addRow("DRACAR+: unreadable answer") << int(pDracar) << int(fUnreadable) << int(oRefused) << "check FALSE";
    QTest::addRow("RAMOS: unreadable answer") << int(pRamos) << int(fUnreadable) << int(oNone) << "RAMOS";
    QTest::addRow("VaudisX: unreadable answer") << int(pVaudisX) << int(fUnreadable) << int(oRefused) << refused;
    QTest::addRow("WEGOS: unreadable answer") << int(pWegos) << int(fUnreadable) << int(oRefused) << refused;
    QTest::addRow("WEGOS: SOAP fault") << int(pWegos) << int(fSoapFault) << int(oRefused) << refused;
    QTest::addRow("VOLVO GDS: unreadable answer") << int(pVolvo) << int(fUnreadable) << int(oRefused) << refused;
}

void TestDmsOutage::unreachableServiceNeverReleases()
{
    QFETCH(int, software);
    QFETCH(int, fault);
    QFETCH(int, outcome);
    QFETCH(QString, shown);
    TXmlTestEnv env;
    env.AddQuality(3, 2, 41, "OIL41");
    env.SetDealer(3, "DEU", "200", "12345");
    env.Context().Output().SetDebugMode(true);
    THostileDms dms;
    QVERIFY(dms.Listen());
    QByteArray body = ReleaseBody(TSoftware(software));
    switch (fault) {
    case fAnswers:
        dms.SetMode(THostileDms::hmAnswer);
        break;
    case fHang:
        dms.SetMode(THostileDms::hmHang);
        break;
    case fReset:
        dms.SetMode(THostileDms::hmReset);
        break;
    case fTrickle:
        dms.SetMode(THostileDms::hmTrickle);
        body.prepend(QByteArray(600, ' ')); // a minute at one byte per 100 ms
        break;
    case fTruncated:
        dms.SetMode(THostileDms::hmTruncated);
        break;
    case fGarbage:
        dms.SetMode(THostileDms::hmGarbage);
        break;
    case fStatus500:
        dms.SetMode(THostileDms::hmAnswer);
        dms.Status = 500;
        break;
    case fUnreadable:
        dms.SetMode(THostileDms::hmAnswer);
        body = "<html><body>Service temporarily unavailable";
        break;
    case fSoapFault:
        dms.SetMode(THostileDms::hmAnswer);
        dms.Status = 500;
        body = SOAP_FAULT;
        break;
    }
    dms.SetBody(body);
    const QString tokenUrl = FToken.Url() + QStringLiteral("/token?grant=client");
    TOutageRig rig(env, TSoftware(software), dms.Url(), tokenUrl);

    // The question and a finished dispensing's booking, side by side as in
    // the field.
    rig.Ask();
    const int expected = rig.Book() ? 2 : 1;
    QTRY_VERIFY_WITH_TIMEOUT(dms.Requests() >= expected, 5000);
    // Whatever the DMS does, each exchange ends within the guard (each phase
    // of it for WEGOS; Volvo GDS sends one after the other) plus slack.
    QTRY_VERIFY_WITH_TIMEOUT(rig.Idle(), GUARD_MS * 6);
    if (outcome != oNone)
        QTRY_COMPARE_WITH_TIMEOUT(rig.Verdicts.size(), 1, 2000);
    else
        QTest::qWait(100); // a verdict sent late from the event loop would show now
    const QStringList monitor = env.Context().Output().XmlModel()->Lines();
    // "2F", the order in 11 characters, "1" released or "0" refused, the
    // position in four digits.
    const QString telegram = rig.Verdicts.value(0).first;
    const QString text = rig.Verdicts.value(0).second;
    switch (outcome) {
    case oReleased:
        QVERIFY2(
            telegram.size() == 18 && telegram.startsWith("2F") && telegram.mid(13) == "10001", qPrintable(telegram));
        QVERIFY2(text.startsWith(shown) && !text.contains("FALSE"), qPrintable(text));
        break;
    case oRefused:
        QVERIFY2(
            telegram.size() == 18 && telegram.startsWith("2F") && telegram.mid(13) == "00001", qPrintable(telegram));
        QVERIFY2(text.startsWith("ADR [2][2] = ") && text.contains(shown), qPrintable(text));
        break;
    case oNone:
        QVERIFY2(rig.Verdicts.isEmpty(), qPrintable(rig.Verdicts.value(0).first));
        QVERIFY2(std::any_of(monitor.begin(), monitor.end(), [&](const QString &l) { return l.contains(shown); }),
            qPrintable(monitor.join('\n')));
        break;
    }
    QVERIFY2(!monitor.join('\n').contains("s3cret"), "the password reached the monitor");
    // Each request reaches the service once: a booking is never repeated
    // behind the connector's back. The VaudisX check is a query (GET), which
    // the HTTP layer may repeat on a dropped connection; it books nothing.
    if (software == pVaudisX)
        QVERIFY(dms.Requests() >= expected);
    else
        QCOMPARE(dms.Requests(), expected);
    // A service that failed confirmed nothing.
    if (fault != fAnswers)
        QVERIFY(!rig.Confirmed());
}

QTEST_GUILESS_MAIN(TestDmsOutage)
#include "tst_DmsOutage.moc"
