/*
 * Tests the choice of connected system without a window. TSoftwareSelection reads and writes the
 * Administration section of an INI file in a fresh temporary folder, asks the test through two
 * callbacks for the count of open orders and for a yes/no answer, and reports changes through
 * signals. SoftwareProfile is checked as a pure table from entry number to flags. A new selection
 * starts in start-up mode, in which requests and transfer rules are ignored and nothing is
 * written, so tests that expect writes first call SetProgrammstart(false).
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "IniFile.h"
#include "SoftwareProfile.h"
#include "SoftwareSelection.h"

class TestSoftwareSelection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void load_data();
    void load();
    void profile_data();
    void profile();
    void transferRule_data();
    void transferRule();
    void requestIgnoredWhileStarting();
    void requestWithoutOrdersWrites();
    void requestWithOrdersAnsweredNo();
    void requestWithOrdersAnsweredYes();
    void sameEntryAsksNothing();

private:
    QString Stored(const QString &key) const;

    // Recreated for each test, so every test starts with no INI file written.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TSoftwareSelection> FSelection;
    QString FIniFile;
    // Counts calls of the confirm callback; FAnswer is what that callback returns, and FOrders
    // what the order-count callback reports.
    int FQuestions = 0;
    bool FAnswer = false;
    int FOrders = 0;
};

void TestSoftwareSelection::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FIniFile = FDir->filePath(QStringLiteral("TarvexFile.ini"));
    FSelection = std::make_unique<TSoftwareSelection>(TIniFile(FIniFile));
    FQuestions = 0;
    FAnswer = false;
    FOrders = 0;
    // The lambdas read the members at call time, so a test can set FOrders or FAnswer after init
    // and the next Request sees the new value.
    FSelection->SetOrderCount([this] { return FOrders; });
    FSelection->SetConfirmSwitch([this] {
        ++FQuestions;
        return FAnswer;
    });
}

void TestSoftwareSelection::cleanup()
{
    // The selection is released before the folder that holds its file.
    FSelection.reset();
    FDir.reset();
}

QString TestSoftwareSelection::Stored(const QString &key) const
{
    return ReadIniString(FIniFile, QStringLiteral("Administration"), key, QStringLiteral("<none>"));
}

void TestSoftwareSelection::load_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("software");
    // A missing key, 15 (one past 14, the highest entry in the profile table), a non-number and a
    // negative value all load as entry 0; 13 and 14 check the top of the range.
    QTest::newRow("missing") << QString() << int(pFile);
    QTest::newRow("13") << "13" << int(pWegos);
    QTest::newRow("14") << "14" << int(pVolvo);
    QTest::newRow("15") << "15" << int(pFile);
    QTest::newRow("abc") << "abc" << int(pFile);
    QTest::newRow("-1") << "-1" << int(pFile);
}

void TestSoftwareSelection::load()
{
    QFETCH(QString, stored);
    QFETCH(int, software);
    if (!stored.isNull())
        QVERIFY(WriteIniString(FIniFile, QStringLiteral("Administration"), QStringLiteral("Software"), stored));
    // Load both returns the entry and keeps it as the current selection.
    QCOMPARE(int(FSelection->Load()), software);
    QCOMPARE(int(FSelection->TarvexSoftware()), software);
}

// One row per system with what its selection switches; the columns follow
// the table of the window's design.
void TestSoftwareSelection::profile_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("web");
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("import");
    QTest::addColumn<bool>("networkTimer");
    QTest::addColumn<int>("workshopWidth");
    QTest::addColumn<int>("qualityLength");
    QTest::addColumn<bool>("xmlTitle");
    QTest::addColumn<bool>("xmlTab");
    QTest::addColumn<bool>("exportGroup");
    QTest::addColumn<bool>("edvGroup");
    QTest::addColumn<int>("extraColumns");

    // In this table web and files never hold together, and entries 12 to 14 have neither; import
    // equals files in every row, the workshop width is 1 only for entry 8, and the quality-name
    // length is 25 for entries 8, 9 and 11.
    QTest::newRow("0 File") << 0 << false << true << true << false << 4 << 12 << false << false << false << true << 0;
    QTest::newRow("1 Automaster") << 1 << false << true << true << false << 4 << 12 << false << false << false << true
                                  << 0;
    QTest::newRow("2 Autoline CN") << 2 << false << true << true << false << 4 << 12 << false << false << false << true
                                   << 2;
    QTest::newRow("3 Visma") << 3 << false << true << true << false << 4 << 12 << false << false << false << true << 0;
    QTest::newRow("4 Autoline XML") << 4 << false << true << true << false << 4 << 12 << false << false << false << true
                                    << 0;
    QTest::newRow("5 ec@ros 2") << 5 << true << false << false << true << 4 << 12 << true << true << false << true << 0;
    QTest::newRow("6 VaudisPro") << 6 << true << false << false << true << 4 << 12 << true << true << false << true
                                 << 0;
    QTest::newRow("7 VaudisX") << 7 << true << false << false << true << 4 << 12 << true << true << false << false << 0;
    QTest::newRow("8 Autoline CSV") << 8 << false << true << true << false << 1 << 25 << false << false << true << true
                                    << 2;
    QTest::newRow("9 Maximo") << 9 << true << false << false << true << 4 << 25 << false << true << true << true << 0;
    QTest::newRow("10 DRACAR+") << 10 << true << false << false << true << 4 << 12 << false << true << false << false
                                << 0;
    QTest::newRow("11 COSware") << 11 << true << false << false << false << 4 << 25 << false << false << true << true
                                << 0;
    QTest::newRow("12 RAMOS") << 12 << false << false << false << true << 4 << 12 << false << false << false << true
                              << 0;
    QTest::newRow("13 WEGOS") << 13 << false << false << false << true << 4 << 12 << true << true << false << false
                              << 0;
    QTest::newRow("14 VOLVO GDS") << 14 << false << false << false << true << 4 << 12 << true << true << false << false
                                  << 0;
}

void TestSoftwareSelection::profile()
{
    QFETCH(int, software);
    const TSoftwareProfile p = SoftwareProfile(static_cast<TSoftware>(software));
    QTEST(p.Web, "web");
    QTEST(p.Files, "files");
    QTEST(p.Import, "import");
    QTEST(p.NetworkTimer, "networkTimer");
    QTEST(p.WorkshopWidth, "workshopWidth");
    QTEST(p.QualityNameLength, "qualityLength");
    QTEST(p.XmlColumnTitle, "xmlTitle");
    QTEST(p.XmlTabInDebug, "xmlTab");
    QTEST(p.ExportFolderGroup, "exportGroup");
    QTEST(p.EdvGroup, "edvGroup");
    // Only the count of extra order columns is compared, not their content.
    QTEST(int(p.OrderColumns.size()), "extraColumns");
    // Exactly one system shows each of the per-system groups.
    QCOMPARE(p.RamosGroup, software == pRamos);
    QCOMPARE(p.QntGroup, software == pQNT);
    QCOMPARE(p.CostCentreColumn, software == pQNT);
    QCOMPARE(p.DracarGroup, software == pDracar);
    QCOMPARE(p.CoswareGroup, software == pCOSware);
    QCOMPARE(p.CheckDispensingData, software != pCOSware);
    QCOMPARE(p.WegosGroup, software == pWegos);
    QCOMPARE(p.VolvoGroup, software == pVolvo);
    QCOMPARE(p.VismaOption, software == pVisma);
    QCOMPARE(p.ExtendedFieldsBox, software == pADP);
    QCOMPARE(p.VaudisXFields, software == pVaudisX);
    QCOMPARE(p.CompanyLabels, software == pAutolineCSV);
    QCOMPARE(p.ClearsTransferJa, software == pVaudisX || software == pWegos || software == pVolvo);
    // The alive test follows Web, except for the two entries excluded here.
    QCOMPARE(p.AliveTest, p.Web && software != pQNT && software != pDracar);
    // The hint depends only on the length: 25 gives the 25-character hint, any other length the
    // 12-character one.
    QCOMPARE(QualityNameHint(p.QualityNameLength),
        p.QualityNameLength == 25 ? QStringLiteral("(max 25 Zeichen)") : QStringLiteral("(max 12 Zeichen)"));
}

void TestSoftwareSelection::transferRule_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("ja");
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<bool>("timer");
    // Two rows per entry. The transfer flag normally follows ja, but entries 6, 7, 13 and 14 force
    // it off and entry 10 forces it on. The timer is wanted for entries 5, 6, 7, 9, 10, 12, 13 and
    // 14, the same as the networkTimer column above. E.g. entry 10 with ja false expects transfer
    // true and timer true.
    for (int i = 0; i < SOFTWARE_COUNT; ++i) {
        for (bool ja : { false, true }) {
            bool transfer = ja;
            if (i == 6 || i == 7 || i == 13 || i == 14)
                transfer = false;
            if (i == 10)
                transfer = true;
            const bool timer = QList<int> { 5, 6, 7, 9, 10, 12, 13, 14 }.contains(i);
            QTest::addRow("%d ja=%d", i, int(ja)) << i << ja << transfer << timer;
        }
    }
}

void TestSoftwareSelection::transferRule()
{
    QFETCH(int, software);
    QFETCH(bool, ja);
    QFETCH(bool, transfer);
    QFETCH(bool, timer);
    // The entry is written and loaded first, so the rule is applied to that entry and not to the
    // default 0.
    WriteIniString(FIniFile, QStringLiteral("Administration"), QStringLiteral("Software"), QString::number(software));
    FSelection->Load();
    FSelection->SetProgrammstart(false);
    // The spies are attached after Load, so they count only the signals of ApplyTransferRule.
    QSignalSpy timerSpy(FSelection.get(), &TSoftwareSelection::NetworkTimerRequested);
    QSignalSpy transferSpy(FSelection.get(), &TSoftwareSelection::TransferFlagChanged);
    QCOMPARE(FSelection->ApplyTransferRule(ja), transfer);
    // Exactly one timer request per call, carrying whether the entry uses the timer, so it is
    // emitted even when the value is false.
    QCOMPARE(timerSpy.count(), 1);
    QCOMPARE(timerSpy.at(0).at(0).toBool(), timer);
    // The flag signal carries the same value as the return, and EDV is stored as "1" or "0".
    QCOMPARE(transferSpy.at(0).at(0).toBool(), transfer);
    QCOMPARE(Stored(QStringLiteral("EDV")), transfer ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestSoftwareSelection::requestIgnoredWhileStarting()
{
    QSignalSpy spy(FSelection.get(), &TSoftwareSelection::SoftwareChanged);
    // Still in start-up mode: the request is ignored, and the transfer rule after it writes
    // nothing, so neither key appears in the file.
    QCOMPARE(FSelection->Request(pVisma), TSoftwareSelection::srIgnored);
    FSelection->ApplyTransferRule(true);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(Stored(QStringLiteral("Software")), QStringLiteral("<none>"));
    QCOMPARE(Stored(QStringLiteral("EDV")), QStringLiteral("<none>"));
}

void TestSoftwareSelection::requestWithoutOrdersWrites()
{
    FSelection->SetProgrammstart(false);
    QSignalSpy spy(FSelection.get(), &TSoftwareSelection::SoftwareChanged);
    // With no open orders the switch happens without asking, and the stored value is the entry
    // number, 10.
    QCOMPARE(FSelection->Request(pDracar), TSoftwareSelection::srChanged);
    QCOMPARE(FQuestions, 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(FSelection->TarvexSoftware(), pDracar);
    QCOMPARE(Stored(QStringLiteral("Software")), QStringLiteral("10"));
}

void TestSoftwareSelection::requestWithOrdersAnsweredNo()
{
    FSelection->SetProgrammstart(false);
    FOrders = 3;
    FAnswer = false;
    QSignalSpy changed(FSelection.get(), &TSoftwareSelection::SoftwareChanged);
    QSignalSpy cleared(FSelection.get(), &TSoftwareSelection::ClearOrdersRequested);
    // Three open orders make the selection ask once; the answer no keeps entry 0 and emits neither
    // the change nor a request to clear orders.
    QCOMPARE(FSelection->Request(pVisma), TSoftwareSelection::srRefused);
    QCOMPARE(FQuestions, 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(cleared.count(), 0);
    QCOMPARE(FSelection->TarvexSoftware(), pFile);
    QCOMPARE(Stored(QStringLiteral("Software")), QStringLiteral("<none>"));
}

void TestSoftwareSelection::requestWithOrdersAnsweredYes()
{
    FSelection->SetProgrammstart(false);
    FOrders = 3;
    FAnswer = true;
    QSignalSpy cleared(FSelection.get(), &TSoftwareSelection::ClearOrdersRequested);
    // The answer yes leads to exactly one request to clear the orders, and the new entry number 3
    // is stored.
    QCOMPARE(FSelection->Request(pVisma), TSoftwareSelection::srChanged);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(Stored(QStringLiteral("Software")), QStringLiteral("3"));
}

void TestSoftwareSelection::sameEntryAsksNothing()
{
    FSelection->SetProgrammstart(false);
    FOrders = 3;
    // Choosing the entry already selected reports a change but asks nothing, even with orders
    // open.
    QCOMPARE(FSelection->Request(pFile), TSoftwareSelection::srChanged);
    QCOMPARE(FQuestions, 0);
}

QTEST_GUILESS_MAIN(TestSoftwareSelection)
#include "tst_softwareselection.moc"
