/*
 * Table-driven tests of the free functions in WorkshopNumber.h: padding to a width, the value an
 * edit keeps when it loses focus, the conversion on a change of system, and which characters the
 * key filter lets through. No widgets are involved, hence QTEST_GUILESS_MAIN.
 */
#include <QTest>

#include "WorkshopNumber.h"

class TestWorkshopNumber : public QObject
{
    Q_OBJECT

private slots:
    void pad_data();
    void pad();
    void onExit_data();
    void onExit();
    void forSoftware_data();
    void forSoftware();
    void keyFilter_data();
    void keyFilter();
};

void TestWorkshopNumber::pad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");
    // The text is read as a number and printed with leading zeros: "AB12" reads as 0 and gives
    // "0000", " 5 " gives "0005", and "123456" at width 4 stays whole.
    QTest::newRow("empty 4") << "" << 4 << "0000";
    QTest::newRow("empty 1") << "" << 1 << "0";
    QTest::newRow("short") << "12" << 4 << "0012";
    QTest::newRow("leading zeros read as number") << "0007" << 4 << "0007";
    QTest::newRow("longer never cut") << "123456" << 4 << "123456";
    QTest::newRow("letters read as 0") << "AB12" << 4 << "0000";
    QTest::newRow("blanks around") << " 5 " << 4 << "0005";
    QTest::newRow("width 1 keeps number") << "42" << 1 << "42";
    QTest::newRow("width 1 zeros collapse") << "000" << 1 << "0";
}

void TestWorkshopNumber::pad()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(PadWorkshopNumber(text, width), padded);
}

void TestWorkshopNumber::onExit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("result");
    // Empty or blank text gives "0000" for File but "0" for CSV. XML without extended fields pads
    // the text itself, so "A1" gives "00A1". Extended fields and File keep short text as typed.
    QTest::newRow("empty File") << "" << int(pFile) << false << "0000";
    QTest::newRow("blank File") << "  " << int(pFile) << false << "0000";
    QTest::newRow("empty CSV") << "" << int(pAutolineCSV) << false << "0";
    QTest::newRow("empty XML extended") << "" << int(pADP) << true << "0000";
    QTest::newRow("File keeps short") << "12" << int(pFile) << false << "12";
    QTest::newRow("XML pads text") << "12" << int(pADP) << false << "0012";
    QTest::newRow("XML pads letters") << "A1" << int(pADP) << false << "00A1";
    QTest::newRow("XML never shortens") << "123456" << int(pADP) << false << "123456";
    QTest::newRow("XML extended keeps") << "A1" << int(pADP) << true << "A1";
    QTest::newRow("CSV keeps letter") << "B" << int(pAutolineCSV) << false << "B";
}

void TestWorkshopNumber::onExit()
{
    QFETCH(QString, text);
    QFETCH(int, software);
    QFETCH(bool, extended);
    QFETCH(QString, result);
    QCOMPARE(WorkshopNumberOnExit(text, static_cast<TSoftware>(software), extended), result);
}

void TestWorkshopNumber::forSoftware_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("result");
    // On a switch, File pads "7" to "0007", CSV turns "0007" into "7", and VOLVO reads "x" as 0,
    // giving "0000".
    QTest::newRow("File") << "7" << int(pFile) << false << "0007";
    QTest::newRow("ec@ros") << "" << int(pEcaros) << false << "0000";
    QTest::newRow("CSV one digit") << "0007" << int(pAutolineCSV) << false << "7";
    QTest::newRow("XML off pads") << "7" << int(pADP) << false << "0007";
    QTest::newRow("XML extended untouched") << "A7" << int(pADP) << true << "A7";
    QTest::newRow("VOLVO") << "x" << int(pVolvo) << false << "0000";
}

void TestWorkshopNumber::forSoftware()
{
    QFETCH(QString, text);
    QFETCH(int, software);
    QFETCH(bool, extended);
    QFETCH(QString, result);
    QCOMPARE(WorkshopNumberForSoftware(text, static_cast<TSoftware>(software), extended), result);
}

void TestWorkshopNumber::keyFilter_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("refused");
    // File takes digits only; extended fields add ASCII letters but refuse umlauts, "ß", blanks,
    // "-" and "_". CSV takes letters but refuses the characters just outside the ASCII letter and
    // digit ranges.
    QTest::newRow("File") << int(pFile) << false << "0123456789"
                          << "aZ -.ä";
    QTest::newRow("File extended") << int(pFile) << true << "09azAZ"
                                   << " -_äß";
    QTest::newRow("CSV") << int(pAutolineCSV) << false << "5qQ"
                         << "/@[`{";
}

void TestWorkshopNumber::keyFilter()
{
    QFETCH(int, software);
    QFETCH(bool, extended);
    QFETCH(QString, accepted);
    QFETCH(QString, refused);
    // The letters flag comes from the system and the extended setting, and each character is then
    // tested against it alone.
    const bool letters = WorkshopNumberAcceptsLetters(static_cast<TSoftware>(software), extended);
    for (QChar c : accepted)
        QVERIFY2(IsWorkshopNumberChar(c, letters), qPrintable(QString(c)));
    for (QChar c : refused)
        QVERIFY2(!IsWorkshopNumberChar(c, letters), qPrintable(QString(c)));
}

QTEST_GUILESS_MAIN(TestWorkshopNumber)
#include "tst_workshopnumber.moc"
