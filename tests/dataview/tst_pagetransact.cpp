/*
 * Qt Test suite that drives a visible TPageTransact page over a TDataView on a fresh
 * TSerialTestEnv, covering export, the date pickers, grid columns, separator storage and file
 * import. Before each test, init builds the environment, the view and the page in that order, and
 * cleanup destroys them in reverse. The save dialog is replaced by a counter that returns a fixed
 * path, so no real dialog opens. Tests work the page through its accessors and check the view, the
 * ini file or files on disk.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "../serial/SerialTestEnv.h"
#include "DataExport.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "KmxCodec.h"
#include "PageTransact.h"
#include "UnitDataImport.h"
#include "UnitPacket.h"

class TestPageTransact : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The view takes the environment's connection and the page takes the view by reference, so
        // this order is required.
        FEnv = std::make_unique<TSerialTestEnv>();
        FView = std::make_unique<TDataView>(FEnv->Connection());
        FPage = std::make_unique<TPageTransact>(FEnv->Context(), *FView);
        // init runs before every test, so the dialog counter starts at zero each time.
        FDialogs = 0;
        FPage->SetSaveDialog([this] {
            ++FDialogs;
            return FEnv->Path() + QStringLiteral("/out.csv");
        });
        FPage->show();
        // Mouse clicks only reach the widgets once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(FPage.get()));
    }

    void cleanup()
    {
        // Reverse of creation order, so the page never outlives the view and the view never
        // outlives the connection.
        FPage.reset();
        FView.reset();
        FEnv.reset();
    }

    void EmptyViewOpensNoDialog()
    {
        QCOMPARE(FView->RowCount(), 0);
        QTest::mouseClick(FPage->ButtonExportData(), Qt::LeftButton);
        // With zero rows the click must return before asking for a file name, so the counter stays
        // at 0 and no file appears.
        QCOMPARE(FDialogs, 0);
        QVERIFY(!QFile::exists(FEnv->Path() + QStringLiteral("/out.csv")));
    }

    void ExportWritesViewAfterDialog()
    {
        Insert();
        // Calls the refresh handler directly so the inserted row shows without waiting for the
        // timer.
        FView->TimerRefreshDataTimer();
        QCOMPARE(FView->RowCount(), 1);
        // The spy is attached before the click so a Finished emitted during the click is still
        // caught; the test then waits up to 5000 ms for it.
        QSignalSpy finished(&FPage->Export(), &TDataExport::Finished);
        QTest::mouseClick(FPage->ButtonExportData(), Qt::LeftButton);
        QCOMPARE(FDialogs, 1);
        QVERIFY(finished.wait(5000));
        QFile file(FEnv->Path() + QStringLiteral("/out.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The order number inserted by Insert must appear followed by a tab.
        QVERIFY(file.readAll().contains("4711\t"));
        // The export button must be enabled once Finished has been seen.
        QVERIFY(FPage->ButtonExportData()->isEnabled());
    }

    // Changing a picker in automatic mode switches to the range.
    void PickerChangeLeavesAutomaticMode()
    {
        QVERIFY(FPage->CheckBoxAktualisierenData()->isChecked());
        QVERIFY(!FPage->DateTimePickerDataStart()->isEnabled());
        // Setting the date in code also works while the picker is disabled.
        FPage->DateTimePickerDataStart()->setDate(QDate(2024, 1, 1));
        QVERIFY(!FView->Automatic());
        QVERIFY(!FPage->CheckBoxAktualisierenData()->isChecked());
        QVERIFY(FPage->DateTimePickerDataStart()->isEnabled());
        QVERIFY(FPage->DateTimePickerDataEnd()->isEnabled());
        QTest::mouseClick(FPage->CheckBoxAktualisierenData(), Qt::LeftButton);
        QVERIFY(FView->Automatic());
        QVERIFY(!FPage->DateTimePickerDataEnd()->isEnabled());
        // Turning automatic mode back on resets the start date to seven days before today.
        QCOMPARE(FPage->DateTimePickerDataStart()->date(), QDate::currentDate().addDays(-7));
    }

    void CostCentreColumnFollowsSelection()
    {
        QVERIFY(FPage->DBGridData()->isColumnHidden(TDataViewModel::colCostCentre));
        QVERIFY(FPage->DBGridData()->isColumnHidden(TDataViewModel::colFirstHidden));
        // (true, true) must show the cost centre column and give the Xml column the header "Xml";
        // (false, false) hides the column and blanks the header again.
        FPage->SetDataGrid(true, true);
        QVERIFY(!FPage->DBGridData()->isColumnHidden(TDataViewModel::colCostCentre));
        QCOMPARE(FView->Model().headerData(TDataViewModel::colXml, Qt::Horizontal).toString(), QStringLiteral("Xml"));
        FPage->SetDataGrid(false, false);
        QVERIFY(FPage->DBGridData()->isColumnHidden(TDataViewModel::colCostCentre));
        QVERIFY(FView->Model().headerData(TDataViewModel::colXml, Qt::Horizontal).toString().isEmpty());
    }

    void SeparatorChoiceIsStored()
    {
        QComboBox *box = FPage->ComboBoxSeparator();
        QCOMPARE(box->currentIndex(), 3);
        box->setCurrentIndex(4);
        // Calls the exit handler directly, which stores the index as text under ORDER/Separator.
        FPage->ComboBoxSeparatorExit();
        QCOMPARE(FEnv->Ini().ReadString(QStringLiteral("ORDER"), QStringLiteral("Separator")), QStringLiteral("4"));
        // A second page built on the same context must read the stored index back.
        TPageTransact again(FEnv->Context(), *FView);
        QCOMPARE(again.ComboBoxSeparator()->currentIndex(), 4);
    }

    void ImportShowsCounter()
    {
        int handed = 0;
        // The callback counts the packets that are handed on.
        TUnitDataImport import(FEnv->Context(), [&handed](const TUnitPacket &, const QString &) { ++handed; });
        FPage->SetUnitDataImport(&import);
        const QString fields = QStringLiteral("4;VTQ1;3;1;1000;5;130624;103000;");
        const QString path = FEnv->Path() + QStringLiteral("/units.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Header line, one line with a computed CRC and one ending in "0000"; the test expects
        // "2/2" on the counter but only one packet handed on.
        file.write(("[RZV=1]\r\n" + fields + TelegramCrc(fields) + "\r\n" + fields + "0000\r\n").toLatin1());
        file.close();
        FPage->SetOpenDialog([path] { return path; });
        // Found by object name.
        QTest::mouseClick(FPage->findChild<QPushButton *>(QStringLiteral("ButtonImportDataFromFile")), Qt::LeftButton);
        QCOMPARE(FPage->LabelImportCounter()->text(), QStringLiteral("2/2"));
        QCOMPARE(handed, 1);
    }

private:
    void Insert()
    {
        QSqlQuery q(FEnv->Db());
        // Dated today so the row lies in the view's current range; only four columns are filled.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Volume, DispensingDate, "
                                      "DispensingTime) VALUES ('4711', 1.5, date('now'), '10:00:00')")));
    }

    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TDataView> FView;
    std::unique_ptr<TPageTransact> FPage;
    int FDialogs = 0;
};

QTEST_MAIN(TestPageTransact)
#include "tst_pagetransact.moc"
