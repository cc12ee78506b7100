#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "CoswareGroup.h"
#include "FormFixture.h"
#include "ImportFolderGroup.h"
#include "PageSoftware.h"
#include "SoftwareSelection.h"
#include "WorkshopGroup.h"

// The import-folder and workshop-number groups in the running window.
class TestSettingGroups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importFolderRefusesMissingFolder_data();
    void importFolderRefusesMissingFolder();
    void importFolderSaved();
    void workshopKeyFilter_data();
    void workshopKeyFilter();
    void workshopLeftEmpty_data();
    void workshopLeftEmpty();
    void workshopOkStores();
    void fileNamesStored();
    void standardValuesForAutolineCsv();
    void exportFolderRefusesMissingFolder();
    void exportFolderSaved();
    void deleteAndVismaOptionsStored();
    void coswareKeysShownAndStored_data();
    void coswareKeysShownAndStored();

private:
    // Recreated in init; FForm points into it, which is why cleanup clears FForm before resetting
    // the fixture.
    std::unique_ptr<TFormFixture> FFixture;
    TMainWindow *FForm = nullptr;
    TImportFolderGroup *FImport = nullptr;
    TWorkshopGroup *FWorkshop = nullptr;
};

void TestSettingGroups::init()
{
    FFixture = std::make_unique<TFormFixture>();
    FForm = &FFixture->Create();
    // Outside start-up mode every change counts as the user's and is stored;
    // coswareKeysShownAndStored switches back to start-up mode to test loading.
    FForm->SoftwareSelection().SetProgrammstart(false);
    FImport = FForm->findChild<TImportFolderGroup *>();
    FWorkshop = FForm->findChild<TWorkshopGroup *>();
    // A failing check in init skips the test function that follows, so the group pointers are
    // never used while null.
    QVERIFY(FImport && FWorkshop);
}

void TestSettingGroups::cleanup()
{
    FForm = nullptr;
    FFixture.reset();
}

void TestSettingGroups::importFolderRefusesMissingFolder_data()
{
    QTest::addColumn<QString>("text");
    // Empty, blank and non-existent paths are all refused: nothing is stored and the button keeps
    // "Speichern" instead of turning to "OK".
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("missing") << "/no/such/folder/anywhere";
}

void TestSettingGroups::importFolderRefusesMissingFolder()
{
    QFETCH(QString, text);
    FImport->Edit()->setText(text);
    FImport->SaveButton()->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Network")), QStringLiteral("<none>"));
    QCOMPARE(FImport->SaveButton()->text(), QStringLiteral("Speichern"));
}

void TestSettingGroups::importFolderSaved()
{
    QTemporaryDir folder;
    FImport->Edit()->setText(folder.path());
    FImport->SaveButton()->click();
    // The stored folder gains a trailing slash, e.g. /tmp/abc is written as /tmp/abc/, and the
    // button turns to "OK" as confirmation.
    QCOMPARE(
        FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Network")), folder.path() + QLatin1Char('/'));
    QCOMPARE(FImport->SaveButton()->text(), QStringLiteral("OK"));
}

void TestSettingGroups::workshopKeyFilter_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Accepted characters depend on the entry and the extended-fields box: entry 0 keeps digits,
    // entry 8 keeps letters and digits but drops '-', and entry 4 keeps letters only with the box
    // ticked, otherwise digits; spaces are dropped in every row.
    QTest::newRow("File digits only") << 0 << false << "1a2-B3"
                                      << "123";
    QTest::newRow("CSV letters") << 8 << false << "1a2-B3"
                                 << "1a2B3";
    QTest::newRow("XML extended letters") << 4 << true << "x9 Y"
                                          << "x9Y";
    QTest::newRow("XML plain") << 4 << false << "x9 Y"
                               << "9";
}

void TestSettingGroups::workshopKeyFilter()
{
    QFETCH(int, software);
    QFETCH(bool, extended);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    // The entry is selected first and the box set after it, so the filter for this combination is
    // in force before typing.
    FForm->findChild<TPageSoftware *>()->Entry(software)->click();
    FWorkshop->ExtendedFields()->setChecked(extended);
    FWorkshop->Edit()->clear();
    // keyClicks sends each character as a key event, so the edit's filtering of typed input is
    // what gets tested, not setText.
    QTest::keyClicks(FWorkshop->Edit(), typed);
    QCOMPARE(FWorkshop->Edit()->text(), result);
}

void TestSettingGroups::workshopLeftEmpty_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // On leaving the edit an empty number becomes "0" for entry 8 and "0000" for entry 0, and
    // entry 4 pads "12" to "0012", while entry 0 keeps "12"; so entry 0 only fills an empty field.
    QTest::newRow("CSV empty") << 8 << ""
                               << "0";
    QTest::newRow("File empty") << 0 << ""
                                << "0000";
    QTest::newRow("XML short") << 4 << "12"
                               << "0012";
    QTest::newRow("File short kept") << 0 << "12"
                                     << "12";
}

void TestSettingGroups::workshopLeftEmpty()
{
    QFETCH(int, software);
    QFETCH(QString, text);
    QFETCH(QString, result);
    FForm->findChild<TPageSoftware *>()->Entry(software)->click();
    FWorkshop->Edit()->setText(text);
    // EditExit runs the leave-edit handling directly, without any focus change.
    FWorkshop->EditExit();
    QCOMPARE(FWorkshop->Edit()->text(), result);
}

void TestSettingGroups::workshopOkStores()
{
    // OK stores the number as typed, leading zeros included, and Workshopnumber returns the same
    // text.
    FWorkshop->Edit()->setText(QStringLiteral("0042"));
    FWorkshop->OkButton()->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Workshop")), QStringLiteral("0042"));
    QCOMPARE(FWorkshop->Workshopnumber(), QStringLiteral("0042"));
    QCOMPARE(FWorkshop->OkButton()->text(), QStringLiteral("OK"));
}

void TestSettingGroups::fileNamesStored()
{
    // File names are stored trimmed: "  Auftrag.dat " is written as "Auftrag.dat".
    auto *order = FForm->findChild<QLineEdit *>(QStringLiteral("EditOrderFile"));
    auto *data = FForm->findChild<QLineEdit *>(QStringLiteral("EditDataFile"));
    QVERIFY(order && data);
    QCOMPARE(data->text(), QStringLiteral("Transact.txt"));
    order->setText(QStringLiteral("  Auftrag.dat "));
    FForm->findChild<QPushButton *>(QStringLiteral("ButtonSaveOrderFile"))->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("FILE"), QStringLiteral("Order")), QStringLiteral("Auftrag.dat"));
    data->setText(QStringLiteral("Daten.txt"));
    FForm->findChild<QPushButton *>(QStringLiteral("ButtonSaveDataFile"))->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("FILE"), QStringLiteral("Data")), QStringLiteral("Daten.txt"));
    // An empty name is never stored: the import would look for the folder itself.
    order->setText(QStringLiteral("   "));
    FForm->findChild<QPushButton *>(QStringLiteral("ButtonSaveOrderFile"))->click();
    // The blank name leaves the earlier value in place rather than clearing the key.
    QCOMPARE(FFixture->Ini(QStringLiteral("FILE"), QStringLiteral("Order")), QStringLiteral("Auftrag.dat"));
}

void TestSettingGroups::standardValuesForAutolineCsv()
{
    FForm->findChild<TPageSoftware *>()->Entry(pAutolineCSV)->click();
    // Outside start-up mode the click switches the selection at once, with no open orders to ask
    // about.
    QCOMPARE(FForm->SoftwareSelection().TarvexSoftware(), pAutolineCSV);
    FWorkshop->Edit()->setText(QStringLiteral("4711"));
    FWorkshop->OkButton()->click();
    // The default button stores patterns holding the <company> and ## placeholders; the labels
    // show them filled in, with the workshop number 4711 stored above for <company> and 01 for ##.
    FForm->findChild<QPushButton *>(QStringLiteral("ButtonSetAutomasterCVSdefaultValues"))->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("FILE"), QStringLiteral("Order")), QStringLiteral("<company>_ValidJobs.csv"));
    QCOMPARE(FFixture->Ini(QStringLiteral("FILE"), QStringLiteral("Data")),
        QStringLiteral("<company>_FluidTransaction_##.csv"));
    QCOMPARE(
        FForm->findChild<QLabel *>(QStringLiteral("LabelDefaultImport"))->text(), QStringLiteral("4711_ValidJobs.csv"));
    QCOMPARE(FForm->findChild<QLabel *>(QStringLiteral("LabelDefaultExport"))->text(),
        QStringLiteral("4711_FluidTransaction_01.csv"));
}

void TestSettingGroups::exportFolderRefusesMissingFolder()
{
    auto *edit = FForm->findChild<QLineEdit *>(QStringLiteral("EditFileExportDirectory"));
    QVERIFY(edit);
    // Refused like the import folder: a path that does not exist leaves the key unwritten.
    edit->setText(QStringLiteral("/no/such/folder/anywhere"));
    FForm->findChild<QPushButton *>(QStringLiteral("ButtonSaveExportDirectory"))->click();
    QCOMPARE(
        FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("ExportDirectory")), QStringLiteral("<none>"));
}

void TestSettingGroups::exportFolderSaved()
{
    QTemporaryDir folder;
    auto *edit = FForm->findChild<QLineEdit *>(QStringLiteral("EditFileExportDirectory"));
    edit->setText(folder.path());
    FForm->findChild<QPushButton *>(QStringLiteral("ButtonSaveExportDirectory"))->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("ExportDirectory")),
        folder.path() + QLatin1Char('/'));
    // The edit is rewritten with the slash-ended path, so what is shown matches what was stored.
    QCOMPARE(edit->text(), folder.path() + QLatin1Char('/'));
}

void TestSettingGroups::deleteAndVismaOptionsStored()
{
    auto *remove = FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxDeleteAfterDispensing"));
    QVERIFY(remove);
    remove->click();
    // Written as check boxes write it; any value but "0" counts as on.
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Delete")), QStringLiteral("-1"));
    // A second click unticks the box and writes "0"; each toggle is written at once, with no save
    // button.
    remove->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Delete")), QStringLiteral("0"));
    auto *visma = FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxVisma"));
    // setChecked emits no clicked signal, so the write checked below comes from the box's
    // state-change handling.
    visma->setChecked(true);
    // Only checks that a value other than "0" was written, not which one.
    QVERIFY(FFixture->Ini(QStringLiteral("Visma"), QStringLiteral("Order")) != QStringLiteral("0"));
    QVERIFY(FFixture->Ini(QStringLiteral("Visma"), QStringLiteral("Order")) != QStringLiteral("<none>"));
}

void TestSettingGroups::coswareKeysShownAndStored_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // A null QString marks rows where nothing is written beforehand, so the edit shows its
    // built-in default; rows with a value check that the stored text is shown instead.
    QTest::newRow("extension default") << "EditCosewareFileExtension"
                                       << "Extension" << QString() << "korvane";
    QTest::newRow("extension stored") << "EditCosewareFileExtension"
                                      << "Extension"
                                      << "txt"
                                      << "txt";
    QTest::newRow("prefix default") << "EditCosewarePraefix"
                                    << "Prefix" << QString() << "$Z";
    QTest::newRow("suffix stored") << "EditCosewareSuffix"
                                   << "Suffix"
                                   << "#"
                                   << "#";
}

// The export reads [COSEWARE] for every file: the group shows what it will
// use and every change counts, without the blanks typed around it.
void TestSettingGroups::coswareKeysShownAndStored()
{
    QFETCH(QString, objectName);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // isNull, not isEmpty, decides, so only the null rows skip writing.
    if (!stored.isNull())
        FFixture->SetIni(QStringLiteral("COSEWARE"), key, stored);
    // Start-up mode is entered before Load, so filling the edits counts as loading rather than as
    // user changes.
    FForm->SoftwareSelection().SetProgrammstart(true);
    auto *settings = FForm->findChild<TCoswareGroup *>();
    QVERIFY(settings);
    settings->Load();
    auto *edit = FForm->findChild<QLineEdit *>(objectName);
    QVERIFY(edit);
    QCOMPARE(edit->text(), shown);
    // Filling the group at start writes nothing back.
    QCOMPARE(FFixture->Ini(QStringLiteral("COSEWARE"), key), stored.isNull() ? QStringLiteral("<none>") : stored);

    FForm->SoftwareSelection().SetProgrammstart(false);
    // setText sets off the edit's change handling at once, and the value is stored trimmed: " abc
    // " becomes "abc".
    edit->setText(QStringLiteral(" abc "));
    QCOMPARE(FFixture->Ini(QStringLiteral("COSEWARE"), key), QStringLiteral("abc"));
    // Only the extension key feeds the export file-name label, whose fixed pattern then ends in
    // the new extension.
    if (key == QLatin1String("Extension"))
        QCOMPARE(FForm->findChild<QLabel *>(QStringLiteral("LabelCoswareExportfilename"))->text(),
            QStringLiteral("yyyy_mm_dd_hh_nn_ss_Number.abc"));
}

QTEST_MAIN(TestSettingGroups)
#include "tst_settinggroups.moc"
