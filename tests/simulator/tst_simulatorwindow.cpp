/*
 * Tests of the simulator window over real engines. init writes Ordercheck=1 to the fixture's INI
 * and starts the fixture. It then builds the device simulator on the fixture's serial, units and
 * master data, a log, and the window over both. Tests set line edits, click buttons or call Play,
 * ToggleSimulator and AddStatus. They check what the window writes back into its fields, the
 * telegrams the fixture has queued, the rows it has stored, and the log's text and format.
 * FieldByName lets a data table pick fields by their names.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "DeviceSimulator.h"
#include "MasterData.h"
#include "SimulatorFixture.h"
#include "SimulatorLog.h"
#include "SimulatorWindow.h"

// The simulator window on the real engines: its defaults, what its buttons
// write back into the fields, and its log.
class TestSimulatorWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void Defaults_data();
    void Defaults();
    void GroupCaptions();
    void Kmx3ButtonsPadPositionAndShowState();
    void PlayShowsAndUsesGivenOrder();
    void Kmx2ButtonStoresThroughTelegramParser();
    void PositionChangeCopiesAndShowsQuality();
    void LogWrittenOnlyWhileShowing();
    void LogClearedAfter201Lines();
    void ShowsAtItsPlaceAndToggles();

private:
    QLineEdit *FieldByName(const QString &name) const;

    std::unique_ptr<TSimulatorFixture> FFixture;
    std::unique_ptr<TDeviceSimulator> FSim;
    std::unique_ptr<TSimulatorLog> FLog;
    std::unique_ptr<TSimulatorWindow> FForm;
};

void TestSimulatorWindow::init()
{
    FFixture = std::make_unique<TSimulatorFixture>();
    FFixture->SetIni("Administration", "Ordercheck", "1");
    // If the fixture does not start, the failure message is its SetupError().
    QVERIFY2(FFixture->Start(), qPrintable(FFixture->SetupError()));
    FSim =
        std::make_unique<TDeviceSimulator>(FFixture->Serial(), FFixture->Units(), FFixture->DataModule().MasterData());
    FLog = std::make_unique<TSimulatorLog>();
    FForm = std::make_unique<TSimulatorWindow>(*FSim, *FLog);
}

void TestSimulatorWindow::cleanup()
{
    // The teardown runs in the reverse order of construction: the window was given the simulator
    // and the log by reference, so it goes first, and the simulator built on the fixture's parts
    // goes before the fixture.
    FForm.reset();
    FLog.reset();
    FSim.reset();
    FFixture.reset();
}

// The hash is rebuilt on each call from the window's current fields. An unknown name gives
// nullptr, which Defaults checks before using the pointer.
QLineEdit *TestSimulatorWindow::FieldByName(const QString &name) const
{
    const TSimulatorFields &f = FForm->Fields();
    const QHash<QString, QLineEdit *> fields { { "EditAuftragNummer", f.EditAuftragNummer },
        { "EditMenge", f.EditMenge }, { "EditPos", f.EditPos }, { "EditKmx3Geraet", f.EditKmx3Geraet },
        { "EditKmx3Zapfstelle", f.EditKmx3Zapfstelle }, { "EditKmx3Bediener", f.EditKmx3Bediener },
        { "EditKmx3Abgabestatus", f.EditKmx3Abgabestatus }, { "EditVtqWerknummer", f.EditVtqWerknummer },
        { "EditVtqPos", f.EditVtqPos }, { "EditVtqClientIP", f.EditVtqClientIP },
        { "EditVtqQuality", f.EditVtqQuality }, { "EditKmx2Geraet", f.EditKmx2Geraet },
        { "EditKmx2Zapfstelle", f.EditKmx2Zapfstelle }, { "EditKmx2Bediener", f.EditKmx2Bediener },
        { "EditKmx2Abgabestatus", f.EditKmx2Abgabestatus }, { "EditQuality", f.EditQuality } };
    return fields.value(name);
}

void TestSimulatorWindow::Defaults_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("order") << "EditAuftragNummer"
                           << "1000000731" << false;
    // The expected text is formatted with the current locale, so the row matches on both point and
    // comma systems.
    QTest::newRow("quantity") << "EditMenge" << QLocale().toString(5.3) << false;
    QTest::newRow("position") << "EditPos"
                              << "12" << false;
    QTest::newRow("KMX III address") << "EditKmx3Geraet"
                                     << "0" << false;
    QTest::newRow("KMX III point") << "EditKmx3Zapfstelle"
                                   << "2" << false;
    QTest::newRow("KMX III operator") << "EditKmx3Bediener"
                                      << "1" << false;
    // The state, unit position and shown quality are read-only; the window itself writes them.
    QTest::newRow("KMX III state") << "EditKmx3Abgabestatus"
                                   << "1" << true;
    QTest::newRow("unit serial") << "EditVtqWerknummer"
                                 << "12345678" << false;
    QTest::newRow("unit position") << "EditVtqPos"
                                   << "20" << true;
    QTest::newRow("unit address on this PC") << "EditVtqClientIP"
                                             << "127.0.0.1" << false;
    QTest::newRow("unit quality") << "EditVtqQuality"
                                  << "11" << false;
    QTest::newRow("KMX II address") << "EditKmx2Geraet"
                                    << "0" << false;
    QTest::newRow("KMX II point") << "EditKmx2Zapfstelle"
                                  << "1" << false;
    QTest::newRow("KMX II operator") << "EditKmx2Bediener"
                                     << "1" << false;
    QTest::newRow("KMX II state") << "EditKmx2Abgabestatus"
                                  << "1" << true;
    QTest::newRow("quality shown") << "EditQuality"
                                   << "11" << true;
}

void TestSimulatorWindow::Defaults()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    QLineEdit *edit = FieldByName(field);
    QVERIFY(edit);
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->isReadOnly(), readOnly);
    // Every row also checks that sending via the data telegram starts unchecked.
    QVERIFY(!FForm->Fields().CheckBoxViaDataTelegram->isChecked());
}

void TestSimulatorWindow::GroupCaptions()
{
    QCOMPARE(FForm->windowTitle(), QString("Dispenser-Simulator"));
    QStringList captions;
    for (const QGroupBox *group : FForm->findChildren<QGroupBox *>())
        captions.append(group->title());
    // Sorting makes the comparison independent of the order in which findChildren returns the
    // groups.
    captions.sort();
    QCOMPARE(captions, (QStringList { "Auftrag", "LAN:VTQ", "Seriell:KMX II", "Seriell:KMX III", "Sichern" }));
}

void TestSimulatorWindow::Kmx3ButtonsPadPositionAndShowState()
{
    const TSimulatorFields &f = FForm->Fields();
    f.EditPos->setText("7");
    f.EditMenge->setText(QLocale().toString(2.5));
    // The release click pads the position in place and copies it to the unit position, sets the
    // state to 1 and queues one telegram, which is compared whole.
    f.ButtonKmx3Freigabe->click();
    QCOMPARE(f.EditPos->text(), QString("0007"));
    QCOMPARE(f.EditVtqPos->text(), QString("0007"));
    QCOMPARE(f.EditKmx3Abgabestatus->text(), QString("1"));
    QCOMPARE(FFixture->Queued(), QStringList { "0F100000073110007" });
    // The save click sets the state to 3 and stores one row, whose volume is the typed 2.5 and
    // whose sequence number is the padded position.
    f.ButtonKmx3Sichern->click();
    QCOMPARE(f.EditKmx3Abgabestatus->text(), QString("3"));
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Volume").toDouble(), 2.5);
    QCOMPARE(rows[0].value("SequenceNumber").toString(), QString("0007"));
}

// Another window's simulation buttons play a step with their own order
// values; the step is the one this window's button plays.
void TestSimulatorWindow::PlayShowsAndUsesGivenOrder()
{
    const TSimulatorFields &f = FForm->Fields();
    // Play first writes the order, the quantity and the position into the fields, so the position
    // "2" is shown padded as "0002", and then runs the step.
    FForm->Play(TSimulatorWindow::StepKmx3Release, TSimOrder { "4711", QLocale().toString(1.5), "2" });
    QCOMPARE(f.EditAuftragNummer->text(), QString("4711"));
    QCOMPARE(f.EditPos->text(), QString("0002"));
    QCOMPARE(f.EditKmx3Abgabestatus->text(), QString("1"));
    QCOMPARE(FFixture->Queued().size(), 1);
    QVERIFY2(FFixture->Queued().first().contains("4711"), qPrintable(FFixture->Queued().first()));
    // The save step is given the same order, so the stored row carries the order and volume from
    // Play, not the field defaults.
    FForm->Play(TSimulatorWindow::StepKmx3Save, TSimOrder { "4711", QLocale().toString(1.5), "2" });
    QCOMPARE(f.EditKmx3Abgabestatus->text(), QString("3"));
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Ordernumber").toString(), QString("4711"));
    QCOMPARE(rows[0].value("Volume").toDouble(), 1.5);
}

void TestSimulatorWindow::Kmx2ButtonStoresThroughTelegramParser()
{
    const TSimulatorFields &f = FForm->Fields();
    // With the checkbox on, the KMX II save goes through the telegram parser, and the stored
    // volume is the default quantity 5.3.
    f.CheckBoxViaDataTelegram->setChecked(true);
    f.EditPos->setText("3");
    // The date is read before and after the click, so the check still passes if midnight falls
    // during the click.
    const QDate before = QDate::currentDate();
    f.ButtonKmx2Sichern->click();
    const QDate after = QDate::currentDate();
    QCOMPARE(f.EditKmx2Abgabestatus->text(), QString("3"));
    QCOMPARE(f.EditPos->text(), QString("0003"));
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Volume").toDouble(), 5.3);
    // Dated by the telegram: today, not a fall-back.
    const QDate stored = rows[0].value("DispensingDate").toDate();
    QVERIFY(stored == before || stored == after);
}

void TestSimulatorWindow::PositionChangeCopiesAndShowsQuality()
{
    const TSimulatorFields &f = FForm->Fields();
    QVERIFY(f.EditQualityname->text().isEmpty());
    // A position change copies the text as typed, without padding, into the unit position and
    // fills the quality fields that were empty before.
    f.EditPos->setText("5");
    QCOMPARE(f.EditVtqPos->text(), QString("5"));
    QCOMPARE(f.EditQualityname->text(), QString("011"));
    QCOMPARE(f.EditExportNr->text(), QString("Motor oil 1"));
}

void TestSimulatorWindow::LogWrittenOnlyWhileShowing()
{
    const TSimulatorFields &f = FForm->Fields();
    // While the window is hidden, the click writes nothing to the log.
    f.ButtonVtqAuftragCheck->click();
    QVERIFY(f.RichEditSimulator->toPlainText().isEmpty());
    FForm->ShowSimulator();
    f.ButtonVtqAuftragCheck->click();
    QCOMPARE(f.RichEditSimulator->toPlainText(), QString("Simulation:AuftragsFreigabeCheck:1000000731"));
    // The format is read from the first fragment of the last block, which here is the only line.
    const QTextCharFormat format = f.RichEditSimulator->document()->lastBlock().begin().fragment().charFormat();
    QCOMPARE(format.font().pointSize(), 8);
    QCOMPARE(format.font().family(), QString("Courier New"));
    FForm->hide();
    // After hide(), AddStatus adds no block, so the count stays at the one line written while
    // shown.
    FForm->AddStatus("hidden");
    QCOMPARE(f.RichEditSimulator->document()->blockCount(), 1);
}

void TestSimulatorWindow::LogClearedAfter201Lines()
{
    FForm->ShowSimulator();
    QTextEdit *log = FForm->Fields().RichEditSimulator;
    for (int i = 1; i <= 201; ++i)
        FForm->AddStatus(QStringLiteral("line %1").arg(i));
    // The same limit as in TSimulatorLog: 201 lines stay, and the 202nd line clears the log and is
    // then its only text.
    QCOMPARE(log->document()->blockCount(), 201);
    FForm->AddStatus("line 202");
    QCOMPARE(log->toPlainText(), QString("line 202"));
}

void TestSimulatorWindow::ShowsAtItsPlaceAndToggles()
{
    QVERIFY(!FForm->isVisible());
    FForm->ToggleSimulator();
    QVERIFY(FForm->isVisible());
    // The fixed place is checked both by the class constants and by their values.
    QCOMPARE(FForm->pos(), QPoint(TSimulatorWindow::LEFT, TSimulatorWindow::TOP));
    QCOMPARE(FForm->pos(), QPoint(0, 600));
    FForm->ToggleSimulator();
    QVERIFY(!FForm->isVisible());
    // Typed values survive hiding.
    FForm->Fields().EditAuftragNummer->setText("42");
    // Showing the window again keeps the text set while it was hidden.
    FForm->ToggleSimulator();
    QCOMPARE(FForm->Fields().EditAuftragNummer->text(), QString("42"));
}

QTEST_MAIN(TestSimulatorWindow)
#include "tst_simulatorwindow.moc"
