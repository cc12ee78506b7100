/*
 * Tests the WegosSoap builders and readers against fixed bytes. Requests are built from an order
 * number, or from a booking plus settings, and searched for exact XML fragments. Answers are
 * hand-made envelopes that go through a Parse function and then its verdict helper. Response and
 * Booking supply the shared inputs, and TWEGOSSettings::Packed is checked for how it normalises
 * the endpoint, the action and the WSDL locations. Each data-driven slot reads its _data table by
 * column name through QFETCH, so a renamed column fails only at run time.
 */
#include <QTest>

#include "WegosSettings.h"
#include "WegosSoap.h"

// The WEGOS SOAP messages and the reading of their answers.
class TestWegosSoap : public QObject
{
    Q_OBJECT

private slots:
    void CheckEnvelope_data();
    void CheckEnvelope();
    void ImportItem_data();
    void ImportItem();
    void ImportElementsInOrderAndOptional();
    void CheckAnswer_data();
    void CheckAnswer();
    void ImportAnswer_data();
    void ImportAnswer();
    void OpenOrders();
    void SettingsPacking();
};

namespace {

// Wraps content in a SOAP envelope whose body holds an element named after the function with
// ".Response" appended. The reply parsers are expected to accept only this shape for the function
// they read, as the "other function" row checks.
QByteArray Response(const QByteArray &function, const QByteArray &content)
{
    return "<?xml version=\"1.0\"?><soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap-env:Body><n0:"
        + function + ".Response xmlns:n0=\"urn:sap-com:document:sap:rfc:functions\">" + content + "</n0:" + function
        + ".Response></soap-env:Body></soap-env:Envelope>";
}

// A fixed booking shared by the item tests. AMOUNT 12.5 makes the two-decimal text "12.50"
// visible, and the time has non-zero seconds so all six time digits are checked.
TWEGOS_Data Booking()
{
    TWEGOS_Data d;
    d.VBELN = "731";
    d.JOBNR = "41";
    d.POSNR = "3";
    d.MATNR = "OIL41";
    d.UNIT_ = "L";
    d.PERSNO = "007";
    d.AMOUNT = 12.5;
    d.Datum = QDateTime(QDate(2026, 3, 9), QTime(0, 0));
    d.Uhrzeit = QDateTime(QDate(2026, 3, 9), QTime(7, 5, 9));
    return d;
}

} // namespace

void TestWegosSoap::CheckEnvelope_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QByteArray>("expected");
    // The expected fragment puts IV_JOB before IV_VBELN, so element order matters as well as
    // content.
    QTest::newRow("with job") << "731"
                              << "41" << QByteArray("<IV_JOB>41</IV_JOB><IV_VBELN>731</IV_VBELN>");
    // An empty job still yields the element, with no text, rather than leaving it out.
    QTest::newRow("job switched off is an empty element")
        << "731"
        << "" << QByteArray("<IV_JOB></IV_JOB><IV_VBELN>731</IV_VBELN>");
    // The markup characters in the order must come back as entities. This row checks only the
    // IV_VBELN fragment, not the job element.
    QTest::newRow("markup in the order stays text") << "<a>&"
                                                    << "" << QByteArray("<IV_VBELN>&lt;a&gt;&amp;</IV_VBELN>");
}

void TestWegosSoap::CheckEnvelope()
{
    QFETCH(QString, order);
    QFETCH(QString, job);
    QFETCH(QByteArray, expected);
    const QByteArray envelope = WegosSoap::CheckOpenOrd(order, job);
    // The envelope is printed on failure so the mismatching XML shows in the log.
    QVERIFY2(envelope.contains(expected), envelope.constData());
    QVERIFY(envelope.contains(
        "<urn:_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD xmlns:urn=\"urn:sap-com:document:sap:rfc:functions\">"));
}

void TestWegosSoap::ImportItem_data()
{
    QTest::addColumn<bool>("transmitPos");
    QTest::addColumn<bool>("mechanic");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("persno");
    QTest::newRow("both on") << true << true << "41"
                             << "007";
    QTest::newRow("pos query off") << false << true << ""
                                   << "007";
    QTest::newRow("mechanic off") << true << false << "41"
                                  << "";
}

void TestWegosSoap::ImportItem()
{
    QFETCH(bool, transmitPos);
    QFETCH(bool, mechanic);
    QFETCH(QString, job);
    QFETCH(QString, persno);
    TWEGOSSettings settings;
    settings.transmit_Pos = transmitPos;
    settings.SendMechanicNo = mechanic;
    const TWegosOilPosition item = WegosSoap::ImportItem(Booking(), settings);
    // value_or("unset") tells an unset optional from an empty one. With a switch off, the field is
    // set to an empty string, so the expectation is "" and not "unset".
    QCOMPARE(item.JOBNR.value_or("unset"), job);
    QCOMPARE(item.PERSNO.value_or("unset"), persno);
    QCOMPARE(item.POSNR.value_or("unset"), QString("3"));
    // The double 12.5 becomes the text "12.50". Date and time become digit strings with no
    // separators, year-month-day and hour-minute-second, so 07:05:09 gives "070509".
    QCOMPARE(item.AMOUNT.value_or("unset"), QString("12.50"));
    QCOMPARE(item.TO_ORDER_DATE.value_or("unset"), QString("20260309"));
    QCOMPARE(item.TO_ORDER_TIME.value_or("unset"), QString("070509"));
    QCOMPARE(item.UNIT.value_or("unset"), QString("L"));
}

void TestWegosSoap::ImportElementsInOrderAndOptional()
{
    TWEGOSSettings settings;
    // Default settings leave JOBNR and PERSNO empty. Every element of the full item appears in one
    // fixed order, down to an empty FREETEXT.
    const QByteArray all = WegosSoap::ImportPos({ WegosSoap::ImportItem(Booking(), settings) });
    QVERIFY2(all.contains("<IT_OIL_POSITIONS><item><VBELN>731</VBELN><JOBNR></JOBNR><POSNR>3</POSNR>"
                          "<MATNR>OIL41</MATNR><AMOUNT>12.50</AMOUNT><UNIT>L</UNIT><PERSNO></PERSNO>"
                          "<TO_ORDER_DATE>20260309</TO_ORDER_DATE><TO_ORDER_TIME>070509</TO_ORDER_TIME>"
                          "<FREETEXT></FREETEXT></item></IT_OIL_POSITIONS>"),
        all.constData());
    // An item with only VBELN and AMOUNT set shows that unset optional fields are left out
    // entirely instead of written as empty elements.
    TWegosOilPosition partial;
    partial.VBELN = "1";
    partial.AMOUNT = "2.00";
    const QByteArray some = WegosSoap::ImportPos({ partial });
    QVERIFY2(some.contains("<item><VBELN>1</VBELN><AMOUNT>2.00</AMOUNT></item>"), some.constData());
}

void TestWegosSoap::CheckAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("released");
    const QByteArray f = "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD";
    QTest::newRow("True") << Response(f, "<EV_SUCCESS>True</EV_SUCCESS><EV_VBELN>731</EV_VBELN>") << true;
    // Surrounding blanks are ignored and case does not matter. Only the word true releases, so "X"
    // and a missing EV_SUCCESS do not.
    QTest::newRow("blank-padded true") << Response(f, "<EV_SUCCESS> true </EV_SUCCESS>") << true;
    QTest::newRow("X") << Response(f, "<EV_SUCCESS>X</EV_SUCCESS><EV_VBELN>731</EV_VBELN>") << false;
    QTest::newRow("missing") << Response(f, "<EV_VBELN>731</EV_VBELN>") << false;
    // A SOAP fault is refused even though it carries an EV_SUCCESS of true.
    QTest::newRow("fault") << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                         "<soap:Body><soap:Fault><faultstring>no</faultstring><EV_SUCCESS>true"
                                         "</EV_SUCCESS></soap:Fault></soap:Body></soap:Envelope>")
                           << false;
    // A well-formed answer for the import function is not taken as a check answer.
    QTest::newRow("other function") << Response("_-WEGOS_-RFC_OIL_IMPORT_POS", "<EV_SUCCESS>true</EV_SUCCESS>")
                                    << false;
    // Empty, non-XML and truncated bodies all give no release rather than an error. The truncated
    // one is cut after 120 bytes, so its envelope never closes.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("\xff\xfe true") << false;
    QTest::newRow("truncated") << Response(f, "<EV_SUCCESS>true</EV_SUCCESS>").left(120) << false;
}

void TestWegosSoap::CheckAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, released);
    // The parse result goes straight into CheckReleased, so each row checks both steps together.
    QCOMPARE(WegosSoap::CheckReleased(WegosSoap::ParseCheckOpenOrd(body)), released);
}

void TestWegosSoap::ImportAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("booked");
    const QByteArray f = "_-WEGOS_-RFC_OIL_IMPORT_POS";
    QTest::newRow("true") << Response(f, "<EV_SUCCESS>true</EV_SUCCESS>") << true;
    // As in the check answer, the word is matched without regard to case.
    QTest::newRow("TRUE") << Response(f, "<EV_SUCCESS>TRUE</EV_SUCCESS>") << true;
    QTest::newRow("false") << Response(f, "<EV_SUCCESS>false</EV_SUCCESS>") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestWegosSoap::ImportAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, booked);
    QCOMPARE(WegosSoap::ImportBooked(WegosSoap::ParseImportPos(body)), booked);
}

void TestWegosSoap::OpenOrders()
{
    const TWegosAnswer answer = WegosSoap::ParseOpenOrders(Response("_-WEGOS_-RFC_OIL_OPEN_ORDERS",
        "<ET_OPEN_ORDERS><item><VBELN>1</VBELN><JOBNR>2</JOBNR></item><item><VBELN>3</VBELN></item></ET_OPEN_ORDERS>"));
    QVERIFY(answer.Ok);
    // Each item becomes a pair of VBELN and JOBNR. The second item has no JOBNR and yields an
    // empty string in its place.
    QCOMPARE(answer.OpenOrders.size(), 2);
    QCOMPARE(answer.OpenOrders[0], qMakePair(QString("1"), QString("2")));
    QCOMPARE(answer.OpenOrders[1], qMakePair(QString("3"), QString()));
}

void TestWegosSoap::SettingsPacking()
{
    TWEGOSSettings s;
    s.URL = "  https://sap/x ";
    s.SOAPAction = "urn:a";
    s.wsdllocation = "https://sap/sap/bc/soap/wsdl11?services=";
    s.SAP_CLIENT = "100";
    s.timeout = 30;
    // Packed trims the URL, appends a slash and copies the result to EndpointURL. It appends a
    // slash to SOAPAction too and brings the timeout of 30 down to 10.
    const TWEGOSSettings p = s.Packed();
    QCOMPARE(p.URL, QString("https://sap/x/"));
    QCOMPARE(p.EndpointURL, QString("https://sap/x/"));
    QCOMPARE(p.SOAPAction, QString("urn:a/"));
    QCOMPARE(p.timeout, 10);
    // The WSDL location gets the function's service path appended, followed by the sap-client
    // parameter taken from SAP_CLIENT.
    QCOMPARE(p.HTTPRIO_OIL_CHECK_OPEN_ORD_WSDL_Location,
        QString("https://sap/sap/bc/soap/wsdl11?services=/WEGOS/RFC_OIL_CHECK_OPEN_ORD&sap-client=100"));
    // Default settings stay empty after packing: no slash is added to an empty URL and no WSDL
    // location is built.
    TWEGOSSettings empty;
    QCOMPARE(empty.Packed().URL, QString());
    QCOMPARE(empty.Packed().HTTPRIO_OIL_IMPORT_POS_WSDL_Location, QString());
}

QTEST_GUILESS_MAIN(TestWegosSoap)
#include "tst_WegosSoap.moc"
