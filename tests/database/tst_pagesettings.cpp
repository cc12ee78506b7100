/*
 * Drives the master-data settings page against a database freshly built from the template script,
 * and checks what its buttons write. Each test starts in init, which builds a throwaway folder and
 * database, connects the engine module and hands its MasterData to a new page. cleanup destroys
 * the page, then the module, then the folder. Scalar reads one value back over the module's own
 * connection, so the stored row can be compared with what the page showed.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include "Database.h"
#include "DbTestFolder.h"
#include "MasterData.h"
#include "PageSettings.h"

// The master-data tab drives the engine: what is clicked lands in the row the
// shown address and point name.
class TestPageEinstellung : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savePointOfShownAddress();
    void addressWrapsAndShowsItsQualities();
    void qualityEditorSavesTheLabelledQuality();

private:
    // Runs one query and returns the first column of its first row. If the query fails or yields
    // no row it returns an invalid QVariant, so a missing row compares as 0 or an empty string.
    QVariant Scalar(const QString &sql);

    std::unique_ptr<TDbTestFolder> FFolder;
    std::unique_ptr<TDatabase> FModule;
    std::unique_ptr<TPageSettings> FPage;
};

void TestPageEinstellung::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QVERIFY(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript()));
    FModule = std::make_unique<TDatabase>(FFolder->Context());
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    FPage = std::make_unique<TPageSettings>(FModule->MasterData());
    FPage->SetButtonCaptions(QStringLiteral("OK!"), QStringLiteral("Save"));
    FPage->Refresh();
}

void TestPageEinstellung::cleanup()
{
    // Released in reverse order of creation: the page was built from the module's MasterData and
    // the module from the folder's context, so each goes before what it was built from.
    FPage.reset();
    FModule.reset();
    FFolder.reset();
}

QVariant TestPageEinstellung::Scalar(const QString &sql)
{
    QSqlQuery query(FModule->Database());
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

void TestPageEinstellung::savePointOfShownAddress()
{
    // Steps forward until address B is shown; the loop only ends because StepAddress cycles
    // through the addresses and B is among them.
    while (FPage->Address() != QChar('B'))
        FPage->StepAddress(1);
    FPage->PointList(10)->setCurrentText(QStringLiteral("017"));
    QTest::mouseClick(FPage->PointSaveButton(10), Qt::LeftButton);
    QCOMPARE(FPage->PointSaveButton(10)->text(), QStringLiteral("ok"));
    // Address B is stored as KMX 12 in T_QUALITY, and the list text 017 arrives as the integer 17.
    QCOMPARE(Scalar("SELECT Quality FROM T_QUALITY WHERE KMX = 12 AND POINT = 10").toInt(), 17);
    // A count of 1 shows the save touched the point's row and left no second row with quality 17.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM T_QUALITY WHERE Quality = 17").toInt(), 1);
    // Stepping the address resets the captions.
    FPage->StepAddress(1);
    QCOMPARE(FPage->PointSaveButton(10)->text(), QStringLiteral("Save"));
}

void TestPageEinstellung::addressWrapsAndShowsItsQualities()
{
    QVERIFY(FModule->MasterData().SavePointQuality(36, 3, QStringLiteral("062")));
    while (FPage->Address() != QChar('0'))
        FPage->StepAddress(1);
    // Stepping back from address 0 wraps to Z. The quality saved for KMX 36 point 3 then shows in
    // point list 3, so Z addresses KMX 36.
    FPage->StepAddress(-1);
    QCOMPARE(FPage->AddressLabel()->text(), QStringLiteral("Z"));
    QCOMPARE(FPage->PointList(3)->currentText(), QStringLiteral("062"));
    FPage->StepAddress(1);
    QCOMPARE(FPage->AddressLabel()->text(), QStringLiteral("0"));
}

void TestPageEinstellung::qualityEditorSavesTheLabelledQuality()
{
    // Stepping back from the first quality wraps to 099. Two steps forward go 099, 001, 002, so
    // the forward step wraps as well.
    FPage->StepQuality(-1);
    QCOMPARE(FPage->QualityLabel()->text(), QStringLiteral("099"));
    FPage->StepQuality(1);
    FPage->StepQuality(1);
    QCOMPARE(FPage->QualityLabel()->text(), QStringLiteral("002"));
    FPage->DesignationEdit()->setText(QStringLiteral("Hydraulic"));
    // The name is left empty, and the stored Qualityname becomes the three-digit quality number
    // 002.
    FPage->QualityNameEdit()->clear();
    QTest::mouseClick(FPage->QualitySaveButton(), Qt::LeftButton);
    QCOMPARE(Scalar("SELECT Designation || '/' || Qualityname FROM T_QUALITYNAME WHERE Quality = 2").toString(),
        QStringLiteral("Hydraulic/002"));
    // After a successful save the button shows the first caption passed to SetButtonCaptions in
    // init.
    QCOMPARE(FPage->QualitySaveButton()->text(), QStringLiteral("OK!"));
}

QTEST_MAIN(TestPageEinstellung)
#include "tst_pagesettings.moc"
