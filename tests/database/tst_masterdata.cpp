/*
 * Checks the master-data lookups and writes and the setting store on a database made from the
 * template script: address and point characters and their numbers, quality stepping, point
 * qualities, quality names, operator names, KMX codes and the setting row. init creates the folder
 * and the database and connects the module; cleanup resets the module before the folder it was
 * built from. Scalar reads stored values straight from the tables, so tests check what was written
 * and not only what the lookups return. Failures are checked through the error messages the folder
 * collects.
 */
#include <QSqlQuery>
#include <QtTest>

#include "Database.h"
#include "DbTestFolder.h"
#include "MasterData.h"
#include "SettingStore.h"

class TestMasterData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addressSteps_data();
    void addressSteps();
    void qualitySteps_data();
    void qualitySteps();
    void designationLength();
    void pointQualityLandsInItsRow();
    void pointQualitiesOfAnAddress();
    void qualityNameWithoutName();
    void qualityNameNeedsDesignation();
    void emptyNamesShowTheNumber();
    void operators();
    void kmxCodes();
    void settingRowRoundTrip();
    void settingRowStoredValues_data();
    void settingRowStoredValues();
    void settingRowMissing();
    void failureGoesToTheErrorSink();
    void lookupsSurviveReconnect();

private:
    // Returns an invalid QVariant when the query fails or finds no row, so toInt then gives 0 and
    // toString an empty string.
    QVariant Scalar(const QString &sql);

    std::unique_ptr<TDbTestFolder> FFolder;
    std::unique_ptr<TDatabase> FModule;
};

void TestMasterData::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QVERIFY(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript()));
    FModule = std::make_unique<TDatabase>(FFolder->Context());
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
}

void TestMasterData::cleanup()
{
    FModule.reset();
    FFolder.reset();
}

QVariant TestMasterData::Scalar(const QString &sql)
{
    QSqlQuery query(FModule->Database());
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

void TestMasterData::addressSteps_data()
{
    QTest::addColumn<QChar>("address");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QChar>("expected");
    // Address characters run 0-9 then A-Z, 36 in all, and stepping wraps at both ends.
    QTest::newRow("Z up wraps to 0") << QChar('Z') << 1 << QChar('0');
    QTest::newRow("0 down wraps to Z") << QChar('0') << -1 << QChar('Z');
    QTest::newRow("9 up is A") << QChar('9') << 1 << QChar('A');
    QTest::newRow("A down is 9") << QChar('A') << -1 << QChar('9');
}

void TestMasterData::addressSteps()
{
    QFETCH(QChar, address);
    QFETCH(int, delta);
    QFETCH(QChar, expected);
    QCOMPARE(StepAddress(address, delta), expected);
    // AddressNumber counts from 1: '0' is 1, 'A' is 11, 'B' is 12, 'Z' is 36; AddressCharacter
    // maps back.
    QCOMPARE(AddressNumber(QChar('0')), 1);
    QCOMPARE(AddressNumber(QChar('B')), 12);
    QCOMPARE(AddressNumber(QChar('Z')), 36);
    QCOMPARE(AddressCharacter(36), QChar('Z'));
    // PointNumber counts from 0, so 'A' is 10.
    QCOMPARE(PointNumber(QChar('A')), 10);
    QCOMPARE(PointNumber(QChar('0')), 0);
}

void TestMasterData::qualitySteps_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    // Qualities run from 1 to 99 and wrap at both ends.
    QTest::newRow("99 up wraps to 1") << 99 << 1 << 1;
    QTest::newRow("1 down wraps to 99") << 1 << -1 << 99;
    QTest::newRow("11 up") << 11 << 1 << 12;
}

void TestMasterData::qualitySteps()
{
    QFETCH(int, quality);
    QFETCH(int, delta);
    QFETCH(int, expected);
    QCOMPARE(StepQuality(quality, delta), expected);
}

void TestMasterData::designationLength()
{
    // Three systems allow 25 characters for a designation, the other two 12.
    QCOMPARE(DesignationMaxLength(pAutolineCSV), 25);
    QCOMPARE(DesignationMaxLength(pQNT), 25);
    QCOMPARE(DesignationMaxLength(pCOSware), 25);
    QCOMPARE(DesignationMaxLength(pVaudisX), 12);
    QCOMPARE(DesignationMaxLength(pFile), 12);
}

void TestMasterData::pointQualityLandsInItsRow()
{
    TMasterData &data = FModule->MasterData();
    // Quality "001" for point "A" of address "B": row KMX 12, POINT 10.
    QVERIFY(data.SavePointQuality(AddressNumber(QChar('B')), PointNumber(QChar('A')), QStringLiteral("045")));
    QCOMPARE(Scalar("SELECT Quality FROM T_QUALITY WHERE KMX = 12 AND POINT = 10").toInt(), 45);
    QVERIFY(data.SavePointQuality(12, 10, QStringLiteral("001")));
    QCOMPARE(Scalar("SELECT Quality FROM T_QUALITY WHERE KMX = 12 AND POINT = 10").toInt(), 1);
    // Text with leading zeros is stored as an integer, not as text.
    QCOMPARE(Scalar("SELECT typeof(Quality) FROM T_QUALITY WHERE KMX = 12 AND POINT = 10").toString(),
        QStringLiteral("integer"));
    // No neighbour changed.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM T_QUALITY WHERE Quality <> 1").toInt(), 0);
    QCOMPARE(data.PointQuality(12, 10), std::optional<int>(1));
    QVERIFY(data.SavePointQuality(12, 9, QStringLiteral("033")));
    QCOMPARE(data.PointQuality(12, 9), std::optional<int>(33));
    QCOMPARE(data.PointQuality(12, 10), std::optional<int>(1));
    // Address 37 is past the last address, 36, so there is no quality.
    QCOMPARE(data.PointQuality(37, 1), std::nullopt);
}

void TestMasterData::pointQualitiesOfAnAddress()
{
    TMasterData &data = FModule->MasterData();
    QVERIFY(data.SavePointQuality(3, 2, QStringLiteral("021")));
    QVERIFY(data.SavePointQuality(3, 10, QStringLiteral("069")));
    // One entry per point 1 to 10 of address 3; points not saved keep quality 1.
    const QMap<int, int> qualities = data.PointQualities(3);
    QCOMPARE(qualities.size(), 10);
    QCOMPARE(qualities.value(2), 21);
    QCOMPARE(qualities.value(10), 69);
    QCOMPARE(qualities.value(1), 1);
    // QualityText pads to three digits, 21 becoming "021".
    QCOMPARE(QualityText(qualities.value(2)), QStringLiteral("021"));
}

void TestMasterData::qualityNameWithoutName()
{
    TMasterData &data = FModule->MasterData();
    // Empty name edit for "011": Qualityname becomes "011", quality 11 updated.
    QCOMPARE(
        data.SaveQualityName(QStringLiteral("011"), QStringLiteral("  Motor 5W30 "), QStringLiteral("  ")), qsSaved);
    QCOMPARE(Scalar("SELECT Qualityname FROM T_QUALITYNAME WHERE Quality = 11").toString(), QStringLiteral("011"));
    QCOMPARE(
        Scalar("SELECT Designation FROM T_QUALITYNAME WHERE Quality = 11").toString(), QStringLiteral("Motor 5W30"));
    // The neighbouring quality 12 keeps its template designation.
    QCOMPARE(
        Scalar("SELECT Designation FROM T_QUALITYNAME WHERE Quality = 12").toString(), QStringLiteral("Motor oil 2"));
    QCOMPARE(data.SaveQualityName(QStringLiteral("012"), QStringLiteral("Gear"), QStringLiteral("EDV-12")), qsSaved);
    // Reads back the name and designation just saved for "012".
    const TQualityName name = data.ProduktQualityBezeichnung(QStringLiteral("012"));
    QCOMPARE(name.Qualityname, QStringLiteral("EDV-12"));
    QCOMPARE(name.Designation, QStringLiteral("Gear"));
}

void TestMasterData::qualityNameNeedsDesignation()
{
    // A blank designation is refused and nothing is written: name and designation keep their
    // template values.
    QCOMPARE(FModule->MasterData().SaveQualityName(QStringLiteral("011"), QStringLiteral("   "), QStringLiteral("X")),
        qsDesignationEmpty);
    QCOMPARE(Scalar("SELECT Qualityname FROM T_QUALITYNAME WHERE Quality = 11").toString(), QStringLiteral("011"));
    QCOMPARE(
        Scalar("SELECT Designation FROM T_QUALITYNAME WHERE Quality = 11").toString(), QStringLiteral("Motor oil 1"));
}

void TestMasterData::emptyNamesShowTheNumber()
{
    QSqlQuery query(FModule->Database());
    // A NULL name and a blank designation are both shown as the plain number, "5" without padding.
    QVERIFY(query.exec("UPDATE T_QUALITYNAME SET Qualityname = NULL, Designation = ' ' WHERE Quality = 5"));
    const TQualityName name = FModule->MasterData().ProduktQualityBezeichnung(QStringLiteral("005"));
    QCOMPARE(name.Qualityname, QStringLiteral("5"));
    QCOMPARE(name.Designation, QStringLiteral("5"));
    const QList<TQualityNameRow> rows = FModule->MasterData().QualityNames();
    // All 99 qualities come back, ordered by quality.
    QCOMPARE(rows.size(), 99);
    QCOMPARE(rows.first().Quality, 1);
    QCOMPARE(rows.last().Quality, 99);
}

void TestMasterData::operators()
{
    TMasterData &data = FModule->MasterData();
    // Template names are the user number in three digits.
    QCOMPARE(data.Username(7), QStringLiteral("007"));
    QVERIFY(data.SaveUsername(7, QStringLiteral("  Müller ")));
    QCOMPARE(data.Username(7), QStringLiteral("Müller"));
    QCOMPARE(data.Username(8), QStringLiteral("008"));
    // An empty name edit stores the number as decimal text.
    QVERIFY(data.SaveUsername(7, QString()));
    QCOMPARE(data.Username(7), QStringLiteral("7"));
    // No row: an empty name, and an update that matches nothing reports nothing.
    QCOMPARE(data.Username(1000), QString());
    // Saving a name for a number without a row reports success, adds no row and writes no error.
    QVERIFY(data.SaveUsername(1000, QStringLiteral("ghost")));
    QCOMPARE(Scalar("SELECT COUNT(*) FROM T_USER").toInt(), 1000);
    QCOMPARE(FFolder->Errors(), QStringList());
}

void TestMasterData::kmxCodes()
{
    TMasterData &data = FModule->MasterData();
    // The codes are trimmed; the first becomes Country and the fourth Brand.
    QVERIFY(data.SaveKmxCodes(
        12, { QStringLiteral(" DEU "), QStringLiteral("200"), QStringLiteral("12345"), QStringLiteral("V") }));
    const std::optional<TKmxCodes> codes = data.KmxCodes(12);
    QVERIFY(codes.has_value());
    QCOMPARE(codes->Country, QStringLiteral("DEU"));
    QCOMPARE(codes->Brand, QStringLiteral("V"));
    // Only KMX 12 received a Country.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM T_KMX_XML WHERE Country IS NOT NULL").toInt(), 1);
    QVERIFY(!data.KmxCodes(99).has_value());
}

void TestMasterData::settingRowRoundTrip()
{
    TSettingRow row;
    row.Url = QStringLiteral("https://127.0.0.1/ws");
    row.Username = QStringLiteral("user");
    // A password with a quote and semicolons must read back unchanged, and T_USER must still have
    // rows afterwards.
    row.Passwort = QStringLiteral("pa'ss; DROP TABLE T_USER; --");
    row.SubSystemName = QStringLiteral("12345");
    row.APIservice = QStringLiteral("200");
    row.Name = QStringLiteral("dealer");
    row.WsdlLocation = QStringLiteral("wsdl/");
    row.SoapAction = QStringLiteral("urn:act/");
    row.QueryCode = true;
    row.SendPosQuery = true;
    row.Timeout = 7;
    // The store works through the module's connection name.
    const TSettingStore store(FModule->ConnectionName());
    QString error;
    QVERIFY2(store.Save(row, &error), qPrintable(error));

    TSettingRow read;
    QCOMPARE(store.Read(read, &error), TSettingStore::srRead);
    QCOMPARE(read.Url, row.Url);
    QCOMPARE(read.Username, row.Username);
    QCOMPARE(read.Passwort, row.Passwort);
    QCOMPARE(read.SubSystemName, row.SubSystemName);
    QCOMPARE(read.APIservice, row.APIservice);
    QCOMPARE(read.Name, row.Name);
    QCOMPARE(read.WsdlLocation, row.WsdlLocation);
    QCOMPARE(read.SoapAction, row.SoapAction);
    QCOMPARE(read.QueryCode, true);
    // Flags never set read back false.
    QCOMPARE(read.QueryQuantity, false);
    QCOMPARE(read.AllowZero, false);
    QCOMPARE(read.SendMechanicNo, false);
    QCOMPARE(read.SendPosQuery, true);
    QCOMPARE(read.Timeout, std::optional<int>(7));
    QVERIFY(Scalar("SELECT COUNT(*) FROM T_USER").toInt() > 0);

    // No timeout entered stays NULL, so each system keeps its own default.
    row.Timeout.reset();
    QVERIFY(store.Save(row));
    // An unset timeout is saved as NULL in the row with ID 1.
    QVERIFY(Scalar("SELECT timeout IS NULL FROM T_SETTING WHERE ID = 1").toBool());
}

// Rows written by older programs or by hand: only 1 is on, and a timeout that
// is no number is no timeout.
void TestMasterData::settingRowStoredValues_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("timeout");
    QTest::addColumn<bool>("on");
    QTest::addColumn<std::optional<int>>("seconds");
    // "1" switches an option on, a number is a timeout.
    QTest::newRow("one, number") << "1"
                                 << "4" << true << std::optional<int>(4);
    // "2" is off, and text is no timeout.
    QTest::newRow("two, text") << "2"
                               << "'x'" << false << std::optional<int>();
    QTest::newRow("null, null") << "NULL"
                                << "NULL" << false << std::optional<int>();
    // 0 is off, but a timeout of 0 is kept as 0 and not dropped.
    QTest::newRow("zero, zero") << "0"
                                << "0" << false << std::optional<int>(0);
}

void TestMasterData::settingRowStoredValues()
{
    QFETCH(QString, option);
    QFETCH(QString, timeout);
    QFETCH(bool, on);
    QFETCH(std::optional<int>, seconds);
    QSqlQuery query(FModule->Database());
    QVERIFY(
        query.exec(QStringLiteral("UPDATE T_SETTING SET query_code = %1, allow_zero = %1, timeout = %2 WHERE ID = 1")
                       .arg(option, timeout)));
    TSettingRow row;
    QCOMPARE(TSettingStore(FModule->ConnectionName()).Read(row), TSettingStore::srRead);
    QCOMPARE(row.QueryCode, on);
    QCOMPARE(row.AllowZero, on);
    QCOMPARE(row.Timeout, seconds);
}

void TestMasterData::settingRowMissing()
{
    TSettingRow row;
    row.Url = QStringLiteral("kept");
    const TSettingStore store(FModule->ConnectionName());
    QSqlQuery query(FModule->Database());
    QVERIFY(query.exec("DELETE FROM T_SETTING"));
    // With no row the store reports srNoRow and leaves the passed row untouched.
    QCOMPARE(store.Read(row), TSettingStore::srNoRow);
    QCOMPARE(row.Url, QStringLiteral("kept"));

    QVERIFY(query.exec("DROP TABLE T_SETTING"));
    QString error;
    // With the table gone, both reading and saving fail with an error text, and the row stays
    // untouched.
    QCOMPARE(store.Read(row, &error), TSettingStore::srFailed);
    QVERIFY(!error.isEmpty());
    QCOMPARE(row.Url, QStringLiteral("kept"));
    error.clear();
    QVERIFY(!store.Save(row, &error));
    QVERIFY(!error.isEmpty());
}

void TestMasterData::failureGoesToTheErrorSink()
{
    QSqlQuery query(FModule->Database());
    QVERIFY(query.exec("DROP TABLE T_KMX_XML"));
    QVERIFY(query.exec("DROP TABLE T_QUALITY"));
    // Two failing writes give two errors in call order: the KMX write with its own prefix, the
    // point quality with the plain SQL prefix.
    QVERIFY(!FModule->MasterData().SaveKmxCodes(1, {}));
    QVERIFY(!FModule->MasterData().SavePointQuality(1, 1, QStringLiteral("002")));
    const QStringList errors = FFolder->Errors();
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith("FormMain.SaveXMLSetting-Produkt:SQL EXCEPTION: "), qPrintable(errors.at(0)));
    QVERIFY2(errors.at(1).startsWith("SQL EXCEPTION: "), qPrintable(errors.at(1)));
}

void TestMasterData::lookupsSurviveReconnect()
{
    // The reference is taken before the reconnect and must still read and write afterwards.
    TMasterData &data = FModule->MasterData();
    QCOMPARE(data.Username(5), QStringLiteral("005"));
    FModule->DisconnectDatabase();
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    QVERIFY(data.SaveUsername(5, QStringLiteral("after")));
    QCOMPARE(data.Username(5), QStringLiteral("after"));
}

QTEST_GUILESS_MAIN(TestMasterData)
#include "tst_masterdata.moc"
