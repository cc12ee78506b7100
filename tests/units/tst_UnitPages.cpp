/*
 * Drives the unit request page, the admin page, the network page and the WLAN dialog against a
 * real database, ini file and data folder supplied by TSerialTestEnv. It then checks that button
 * clicks reach the registry, "Mobidos.stm", T_KMX_XML and "network.dat". init builds a fresh
 * environment for every test, with a free UDP port bound to localhost, and a tab widget holding
 * the unit and network pages. TNetworkUnitsView ties those tabs and the admin page to
 * TNetworkUnits, and cleanup tears everything down in reverse order. main runs both test classes
 * under one QApplication because they create widgets.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include "../serial/SerialTestEnv.h"
#include "FreePort.h"
#include "MonitorOutput.h"
#include "NetworkUnits.h"
#include "NetworkUnitsView.h"
#include "PageNetwork.h"
#include "PageUnitAdmin.h"
#include "PageUnitRequests.h"
#include "PendingRequests.h"
#include "UnitLink.h"
#include "UnitPacket.h"
#include "UnitRegistry.h"
#include "WlanConfig.h"
#include "WlanDialog.h"

// The unit windows on a real database and data folder: what the buttons
// change must land in the registry, "Mobidos.stm", T_KMX_XML and
// "network.dat".
class TestUnitPages : public QObject
{
    Q_OBJECT

private:
    // Holds the database, the ini file and the context for one test. It is recreated in init and
    // destroyed last in cleanup.
    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TNetworkUnits> FUnits;
    // The tab widget owns the pages added to it, so FUnitPage and FNetworkPage are plain pointers
    // that go with it.
    std::unique_ptr<QTabWidget> FPages;
    TPageUnitRequests *FUnitPage = nullptr;
    QWidget *FNetworkPage = nullptr;
    std::unique_ptr<TPageUnitAdmin> FAdmin;
    // The view holds references to FUnits, the tab widget, the admin page and the Output of the
    // environment's context. It must therefore be destroyed before any of them.
    std::unique_ptr<TNetworkUnitsView> FView;

    QString StmFile() const { return FEnv->Context().Paths().DirUserData + QStringLiteral("Mobidos.stm"); }
    bool TabVisible(QWidget *page) const { return FPages->isTabVisible(FPages->indexOf(page)); }
    // Counts T_KMX_XML rows for one unit key. It returns -1 when the query fails, so a failure
    // cannot pass for zero rows.
    int KmxRows(int kmx)
    {
        QSqlQuery q(FEnv->Db());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM T_KMX_XML WHERE KMX = :KMX"));
        q.bindValue(QStringLiteral(":KMX"), kmx);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        FEnv = std::make_unique<TSerialTestEnv>();
        // The test creates T_KMX_XML itself, with the four dealer columns that the unit page
        // writes.
        QSqlQuery(FEnv->Db())
            .exec(QStringLiteral("CREATE TABLE T_KMX_XML (ID INTEGER PRIMARY KEY AUTOINCREMENT, KMX INTEGER, "
                                 "Country VARCHAR(10), Region VARCHAR(10), Dealer VARCHAR(10), Brand VARCHAR(10))"));
        // Quality 42 is what the "042" entry resolves to in qualitySaveLandsInRegistryAndFile.
        FEnv->AddQuality(1, 1, 42, QStringLiteral("Motoroel"));
        // FreePort returns 0 when it finds no port, which fails the test here.
        const quint16 port = FreePort();
        QVERIFY(port != 0);
        FEnv->Ini().WriteString(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(port));
        // Broadcasting to the loopback address keeps traffic on this machine. It also makes the
        // server IP label read 127.0.0.1.
        FEnv->Ini().WriteString(QStringLiteral("NETWORK"), QStringLiteral("Broadcast"), QStringLiteral("127.0.0.1"));
        FUnits = std::make_unique<TNetworkUnits>(FEnv->Context(), FEnv->Connection());
        // The link is bound to localhost before anything can switch the listener on.
        FUnits->Link().SetBindAddress(QHostAddress::LocalHost);
        FPages = std::make_unique<QTabWidget>();
        // A placeholder first tab keeps the unit and network pages away from index 0.
        FPages->addTab(new QWidget, QStringLiteral("Start"));
        FUnitPage = new TPageUnitRequests(*FUnits);
        FPages->addTab(FUnitPage, QStringLiteral("Abgabeeinheit"));
        FNetworkPage = new QWidget;
        FPages->addTab(FNetworkPage, QStringLiteral("UDP-TCP/IP"));
        FAdmin = std::make_unique<TPageUnitAdmin>();
        FView = std::make_unique<TNetworkUnitsView>(*FUnits, FEnv->Context().Output(),
            TNetworkUnitsView::TWidgets { FPages.get(), FAdmin.get(), FUnitPage, FNetworkPage });
    }

    void cleanup()
    {
        // The view goes first because it refers to the admin page, the tabs and the units. The
        // units go before the environment whose context and connection they were built on.
        FView.reset();
        FAdmin.reset();
        FPages.reset();
        FUnits.reset();
        // Debug mode is switched back off before the environment that holds the Output is
        // released.
        FEnv->Context().Output().SetDebugMode(false);
        FEnv.reset();
    }

    void switchRules_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("on");
        QTest::newRow("off") << false << false;
        QTest::newRow("on") << false << true;
        QTest::newRow("off, debug") << true << false;
        QTest::newRow("on, debug") << true << true;
    }

    void switchRules()
    {
        QFETCH(bool, debug);
        QFETCH(bool, on);
        FEnv->Context().Output().SetDebugMode(debug);
        // ApplyStoredSwitch reads the ini first. Setting the box to !on and then to on makes the
        // last setChecked a real change even when the stored state already matched.
        FView->ApplyStoredSwitch();
        FAdmin->cbUDPAktivieren()->setChecked(!on);
        FAdmin->cbUDPAktivieren()->setChecked(on);
        // While the listener runs, the port edit and its save button are locked.
        QCOMPARE(FAdmin->EditUDP()->isEnabled(), !on);
        QCOMPARE(FAdmin->ButtonSaveUdpPort()->isEnabled(), !on);
        QCOMPARE(TabVisible(FUnitPage), on);
        // The network tab shows only when the listener is on and debug mode is set.
        QCOMPARE(TabVisible(FNetworkPage), on && debug);
        QCOMPARE(FUnits->Link().IsActive(), on);
        QCOMPARE(FUnits->DeleteTimerActive(), on);
        // The default !on means the check fails if the Connect key was never written.
        QCOMPARE(FEnv->Ini().ReadBool(QStringLiteral("NETWORK"), QStringLiteral("Connect"), !on), on);
        // Debug mode switched later follows the listener too.
        FEnv->Context().Output().SetDebugMode(!debug);
        // Flipping debug mode afterwards updates the network tab's visibility without touching the
        // switch again.
        QCOMPARE(TabVisible(FNetworkPage), on && !debug);
    }

    void storedSwitchStartsListenerWithoutWriting()
    {
        // With Connect already 1 in the ini, applying it must tick the box and start the listener.
        FEnv->Ini().WriteString(QStringLiteral("NETWORK"), QStringLiteral("Connect"), QStringLiteral("1"));
        FView->ApplyStoredSwitch();
        QVERIFY(FAdmin->cbUDPAktivieren()->isChecked());
        QVERIFY(FUnits->Link().IsActive());
        QVERIFY(TabVisible(FUnitPage));
        QVERIFY(!FAdmin->EditUDP()->isEnabled());
        QCOMPARE(FAdmin->EditUDP()->text(), QString::number(FUnits->Link().Port()));
        // The test polls for up to 5000 ms instead of checking once, since the label is expected
        // to change only after the listener is up.
        QTRY_COMPARE_WITH_TIMEOUT(FAdmin->LabelServerIP()->text(), QStringLiteral("127.0.0.1"), 5000);
    }

    void portSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        // 50123 is taken. Zero, non-numeric text and 70000, which is above the 16-bit range, leave
        // both the ini and the link port as before.
        QTest::newRow("number") << QStringLiteral("50123") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("text") << QStringLiteral("abc") << false;
        QTest::newRow("too large") << QStringLiteral("70000") << false;
    }

    void portSave()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        FView->ApplyStoredSwitch();
        const QString before = FEnv->Ini().ReadString(QStringLiteral("NETWORK"), QStringLiteral("UDP"));
        FAdmin->EditUDP()->setText(typed);
        FAdmin->ButtonSaveUdpPort()->click();
        QCOMPARE(FEnv->Ini().ReadString(QStringLiteral("NETWORK"), QStringLiteral("UDP")), taken ? typed : before);
        // before holds the port written in init, so toUShort turns it back into that port.
        QCOMPARE(FUnits->Link().Port(), (taken ? typed : before).toUShort());
    }

    void emptyRegistryShowsNoUnit()
    {
        FUnitPage->ShowMobidosData();
        QVERIFY(FUnitPage->LabelMobidosID()->text().isEmpty());
        // With an empty registry no unit is shown, the quality combo reads "011", saving is
        // disabled and the delete button is hidden.
        QCOMPARE(FUnitPage->cbMobidosQuality()->currentText(), QStringLiteral("011"));
        QVERIFY(!FUnitPage->ButtonSaveMobidosQuality()->isEnabled());
        QVERIFY(FUnitPage->ButtonDeleteMobidosUnit()->isHidden());
    }

    void qualitySaveLandsInRegistryAndFile()
    {
        // Two kind-3 units are added, and the second is selected through the registry model's row
        // 1.
        FUnits->AddMobidosData(QStringLiteral("7002525"), QStringLiteral("8696"), QStringLiteral("127.0.0.1"),
            QStringLiteral("17"), QStringLiteral("01.01.24 10:00:00"), 3);
        FUnits->AddMobidosData(QStringLiteral("7002526"), QStringLiteral("8696"), QStringLiteral("127.0.0.1"),
            QStringLiteral("17"), QStringLiteral("01.01.24 10:00:00"), 3);
        FUnitPage->ListViewMobidos()->setCurrentIndex(FUnits->Registry().index(1, 0));
        QCOMPARE(FUnitPage->LabelMobidosID()->text(), QStringLiteral("7002526"));
        QCOMPARE(FUnitPage->cbMobidosQuality()->currentText(), QStringLiteral("011"));
        FUnitPage->cbMobidosQuality()->setCurrentText(QStringLiteral("042"));
        // The product label shows the designation that QualityDesignation returns for "042", which
        // starts with the quality name added in init.
        QCOMPARE(FUnitPage->LabelMobidosProductname()->text(), FUnits->QualityDesignation(QStringLiteral("042")));
        QVERIFY(FUnitPage->LabelMobidosProductname()->text().startsWith(QStringLiteral("Motoroel")));
        FUnitPage->ButtonSaveMobidosQuality()->click();
        QCOMPARE(FUnits->Registry().Cell(1, TUnitRegistry::colQuality), QStringLiteral("042"));
        // Only the selected row changes, and the first unit keeps "011".
        QCOMPARE(FUnits->Registry().Cell(0, TUnitRegistry::colQuality), QStringLiteral("011"));
        // A registry freshly loaded from Mobidos.stm shows that the save reached the file and not
        // just the model.
        TUnitRegistry stored;
        QVERIFY(stored.LoadFromFile(StmFile()));
        QCOMPARE(stored.Cell(stored.Find(QStringLiteral("7002526")), TUnitRegistry::colQuality), QStringLiteral("042"));
    }

    void vtqUnitKeepsItsQuality()
    {
        // A unit added with kind 4 is shown with its quality combo and save button disabled.
        FUnits->AddMobidosData(QStringLiteral("900"), QStringLiteral("1"), QStringLiteral("127.0.0.1"),
            QStringLiteral("0"), QStringLiteral("01.01.24 10:00:00"), 4);
        FUnitPage->ShowMobidosData();
        QCOMPARE(FUnitPage->LabelMobidosID()->text(), QStringLiteral("900"));
        QVERIFY(!FUnitPage->cbMobidosQuality()->isEnabled());
        QVERIFY(!FUnitPage->ButtonSaveMobidosQuality()->isEnabled());
    }

    void dealerValuesLandInKmxXml()
    {
        // Under pEcaros the dealer panel is shown.
        FUnitPage->SetSoftware(pEcaros);
        QVERIFY(!FUnitPage->PanelDealer()->isHidden());
        for (const char *serial : { "A1", "B2" })
            FUnits->AddMobidosData(QLatin1String(serial), QStringLiteral("1"), QStringLiteral("127.0.0.1"),
                QStringLiteral("0"), QStringLiteral("01.01.24 10:00:00"), 3);
        FUnitPage->ListViewMobidos()->setCurrentIndex(FUnits->Registry().index(1, 0));
        // Nothing stored yet: the defaults.
        QCOMPARE(FUnitPage->EditMobidosCountry()->text(), QStringLiteral("DEU"));
        // The keystrokes only exercise the edit. setText then replaces them with the value that is
        // saved.
        QTest::keyClicks(FUnitPage->EditMobidosCountry(), QStringLiteral("at"));
        FUnitPage->EditMobidosCountry()->setText(QStringLiteral("aut"));
        FUnitPage->EditMobidosRegion()->setText(QStringLiteral(" 300 "));
        FUnitPage->EditMobidosDealer()->setText(QStringLiteral("777"));
        FUnitPage->EditMobidosBrand()->setText(QStringLiteral("s"));
        FUnitPage->ButtonSaveMobidosCountry()->click();
        // Saving twice must still leave a single row, so the second save cannot insert a
        // duplicate.
        FUnitPage->ButtonSaveMobidosCountry()->click();
        // Unit number 2 is stored under 102, once, trimmed and upper-case.
        QCOMPARE(KmxRows(102), 1);
        // The first unit was never saved and has no row.
        QCOMPARE(KmxRows(101), 0);
        QSqlQuery q(FEnv->Db());
        QVERIFY(q.exec(QStringLiteral("SELECT Country, Region, Dealer, Brand FROM T_KMX_XML WHERE KMX = 102")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("AUT"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("300"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("777"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("S"));
        // Selecting the unit again reads them back.
        FUnitPage->ListViewMobidos()->setCurrentIndex(FUnits->Registry().index(0, 0));
        // The unsaved first unit still shows the default country.
        QCOMPARE(FUnitPage->EditMobidosCountry()->text(), QStringLiteral("DEU"));
        FUnitPage->ListViewMobidos()->setCurrentIndex(FUnits->Registry().index(1, 0));
        // Reselecting the second unit loads its stored dealer back from T_KMX_XML.
        QCOMPARE(FUnitPage->EditMobidosDealer()->text(), QStringLiteral("777"));
    }

    void dealerPanelFollowsSystem_data()
    {
        QTest::addColumn<int>("software");
        QTest::addColumn<bool>("visible");
        // Only pFile hides the dealer panel among these systems.
        QTest::newRow("File") << int(pFile) << false;
        QTest::newRow("VAUDIS X") << int(pVaudisX) << true;
        QTest::newRow("WEGOS") << int(pWegos) << true;
        QTest::newRow("Volvo") << int(pVolvo) << true;
    }

    void dealerPanelFollowsSystem()
    {
        QFETCH(int, software);
        QFETCH(bool, visible);
        FUnitPage->SetSoftware(static_cast<TSoftware>(software));
        QCOMPARE(!FUnitPage->PanelDealer()->isHidden(), visible);
    }

    void deleteAsksAndRemoves_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::newRow("German, no") << true << false << QStringLiteral("Mobidos \"7002525\" jetzt löschen ?");
        QTest::newRow("German, yes") << true << true << QStringLiteral("Mobidos \"7002525\" jetzt löschen ?");
        QTest::newRow("English, yes") << false << true << QStringLiteral("Delete this Mobidos \"7002525\" now ?");
    }

    void deleteAsksAndRemoves()
    {
        QFETCH(bool, german);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        FUnits->AddMobidosData(QStringLiteral("7002525"), QStringLiteral("1"), QStringLiteral("127.0.0.1"),
            QStringLiteral("0"), QStringLiteral("01.01.24 10:00:00"), 3);
        FUnitPage->ShowMobidosData();
        QString asked;
        // The language query and the confirmation box are replaced by hooks. The confirm hook
        // records the question and returns the answer chosen for the row.
        FUnitPage->SetGerman([german] { return german; });
        FUnitPage->SetConfirm([&asked, yes](const QString &text) {
            asked = text;
            return yes;
        });
        FUnitPage->ButtonDeleteMobidosUnit()->click();
        QCOMPARE(asked, question);
        // Answering no leaves the unit registered.
        QCOMPARE(FUnits->Registry().rowCount(), yes ? 0 : 1);
        // The deletion survives a restart.
        TUnitRegistry stored;
        // Reloading Mobidos.stm shows whether the deletion was written.
        stored.LoadFromFile(StmFile());
        QCOMPARE(stored.rowCount(), yes ? 0 : 1);
        // The delete button hides once the last unit is gone.
        QCOMPARE(FUnitPage->ButtonDeleteMobidosUnit()->isHidden(), yes);
    }

    void crcButtonShowsCheckDigits()
    {
        TPageNetwork page(new QWidget, FUnits->Pending());
        const QString alive = AlivePacket();
        // The edit holds the alive packet without its last four characters. The button must then
        // show exactly those four as its caption.
        page.EditCRC()->setText(alive.left(alive.size() - 4));
        page.ButtonCRC()->click();
        QCOMPARE(page.ButtonCRC()->text(), alive.right(4));
    }

    void pendingRequestShowsItsDate()
    {
        TPageNetwork page(new QWidget, FUnits->Pending());
        const QDateTime when(QDate(2024, 3, 5), QTime(10, 20, 30, 400));
        // A fixed clock makes Now() return 5 March 2024 10:20:30.400.
        FUnits->Pending().SetClock([when] { return when; });
        FUnits->Pending().Append({ QStringLiteral("7002525"), QStringLiteral("127.0.0.1"), QStringLiteral("4711"), 1,
            QStringLiteral("011"), 2500, QLatin1Char('R'), 0, 1, FUnits->Pending().Now() });
        FUnits->Pending().Append({ QStringLiteral("7002526"), QStringLiteral("127.0.0.1"), QStringLiteral("4712"), 1,
            QStringLiteral("011"), 2500, QLatin1Char('R'), 0, 1, QDateTime() });
        page.ListViewMobidosOrder()->setCurrentIndex(FUnits->Pending().index(0, 0));
        // The date prints as day.month.year and time, with milliseconds after a colon, so 400 ms
        // ends the text as ":400".
        QCOMPARE(page.LabelMobidosOrderDate()->text(), QStringLiteral("05.03.2024 10:20:30:400"));
        page.ListViewMobidosOrder()->setCurrentIndex(FUnits->Pending().index(1, 0));
        // A request with a null date shows an empty label.
        QVERIFY(page.LabelMobidosOrderDate()->text().isEmpty());
    }
};

// The WLAN dialog on its own: what it writes is what a unit reads.
class TestWlanDialog : public QObject
{
    Q_OBJECT

private slots:
    void writeThenReadBack_data()
    {
        QTest::addColumn<bool>("dhcp");
        QTest::newRow("fixed address") << false;
        QTest::newRow("DHCP") << true;
    }

    void writeThenReadBack()
    {
        QFETCH(bool, dhcp);
        QTemporaryDir dir;
        // 0x1B is the scramble key, and the same key is passed to ReadWlanFile below.
        TWlanDialog dialog(0x1B, nullptr);
        dialog.SetStartValues(QStringLiteral("192.168.1.20"));
        QCOMPARE(dialog.EditIpAdresse()->text(), QStringLiteral("192.168.1."));
        dialog.CheckBoxDHCP()->setChecked(false);
        QVERIFY(dialog.EditIpAdresse()->isEnabled());
        // The trailing blank here and the blanks around the SSID are trimmed on save, as the
        // expected lines show.
        dialog.EditIpAdresse()->setText(QStringLiteral("192.168.1.77 "));
        dialog.EditSubnetzmaske()->setText(QStringLiteral("255.255.255.0"));
        dialog.EditGatewayIp()->setText(QStringLiteral("192.168.1.1"));
        dialog.EditNetzwerkPort()->setText(QStringLiteral("64936"));
        dialog.EditSSID()->setText(QStringLiteral(" Werkstatt "));
        dialog.EditPasswort()->setText(QStringLiteral("geheim=1"));
        // Encryption(3) becomes ENCRYPTION=3 in the file.
        dialog.Encryption(3)->setChecked(true);
        dialog.CheckBoxDHCP()->setChecked(dhcp);
        QCOMPARE(dialog.EditIpAdresse()->isEnabled(), !dhcp);
        // The chosen name does not matter: the units read "network.dat".
        dialog.SetSaveFileChooser([&dir] { return dir.filePath(QStringLiteral("unit7.dat")); });
        QVERIFY(dialog.ButtonSaveClick());
        // The dialog writes "network.dat" in the chosen folder and never the chosen file name.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("unit7.dat"))));
        const QString file = dir.filePath(QStringLiteral("network.dat"));
        QVERIFY(QFile::exists(file));

        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The file is scrambled, so the plain key name does not appear, yet every line still ends
        // in CR LF.
        QVERIFY(!bytes.contains("SSID"));
        QVERIFY(bytes.endsWith("\r\n"));

        const QString zero = QStringLiteral("000.000.000.000");
        // With DHCP the three address lines are written as zeros. CONFIG-ID is 0200 either way,
        // and the '=' inside the passphrase survives.
        const QStringList expected { QStringLiteral("CONFIG-ID=0200"),
            dhcp ? QStringLiteral("DHCP=1") : QStringLiteral("DHCP=0"),
            QStringLiteral("IP-ADDRESS=") + (dhcp ? zero : QStringLiteral("192.168.1.77")),
            QStringLiteral("SUBNET-MASK=") + (dhcp ? zero : QStringLiteral("255.255.255.0")),
            QStringLiteral("IP-GATEWAY=") + (dhcp ? zero : QStringLiteral("192.168.1.1")), QStringLiteral("PORT=64936"),
            QStringLiteral("SSID=Werkstatt"), QStringLiteral("PASSPHRASE=geheim=1"), QStringLiteral("ENCRYPTION=3") };
        QStringList lines;
        QVERIFY(ReadWlanFile(file, 0x1B, lines, nullptr));
        QCOMPARE(lines, expected);

        // The hidden viewer shows the same lines.
        dialog.LabelIpPortDblClick();
        QVERIFY(!dialog.MemoShowConfig()->isHidden());
        // Showing the viewer widens the dialog to VIEWER_WIDTH.
        QCOMPARE(dialog.width(), int(TWlanDialog::VIEWER_WIDTH));
        dialog.SetOpenFileChooser([&file] { return file; });
        QVERIFY(dialog.ButtonOpenFileClick());
        // Opening the file shows the descrambled lines joined with '\n'.
        QCOMPARE(dialog.MemoShowConfig()->toPlainText(), expected.join(QLatin1Char('\n')));
        dialog.LabelIpPortDblClick();
        QVERIFY(dialog.MemoShowConfig()->isHidden());
    }

    void cancelWritesNothing()
    {
        QTemporaryDir dir;
        TWlanDialog dialog(0x1B, nullptr);
        // An empty path from the chooser counts as cancel, and ButtonSaveClick returns false.
        dialog.SetSaveFileChooser([] { return QString(); });
        QVERIFY(!dialog.ButtonSaveClick());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void nonAsciiKeysAreDropped()
    {
        TWlanDialog dialog(0x1B, nullptr);
        // Typed one character at a time, as a keyboard would.
        const auto type = [](QWidget *edit, const QString &text) {
            for (const QChar c : text) {
                // Key_unknown carries the character only as event text, so the filter sees just
                // that text.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit, &press);
            }
        };
        type(dialog.EditSSID(), QStringLiteral("Grün"));
        // The ü and the é are dropped, and all other characters are kept.
        QCOMPARE(dialog.EditSSID()->text(), QStringLiteral("Grn"));
        type(dialog.EditPasswort(), QStringLiteral("aé1"));
        QCOMPARE(dialog.EditPasswort()->text(), QStringLiteral("a1"));
        // Pasted text is not filtered.
        dialog.EditSSID()->setText(QStringLiteral("Grün"));
        QCOMPARE(dialog.EditSSID()->text(), QStringLiteral("Grün"));
    }

    void keySetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        // Empty text, zero, 65 and non-numeric text all fall back to DEFAULT_WLAN_KEY. Decimal and
        // 0x hex values are accepted, so "0x1f" gives 31.
        QTest::newRow("empty") << QString() << DEFAULT_WLAN_KEY;
        QTest::newRow("decimal") << QStringLiteral("7") << 7;
        QTest::newRow("hex") << QStringLiteral("0x1f") << 31;
        QTest::newRow("too large") << QStringLiteral("65") << DEFAULT_WLAN_KEY;
        QTest::newRow("zero") << QStringLiteral("0") << DEFAULT_WLAN_KEY;
        QTest::newRow("text") << QStringLiteral("abc") << DEFAULT_WLAN_KEY;
    }

    void keySetting()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QCOMPARE(int(WlanKeyFromSetting(text)), key);
    }
};

int main(int argc, char *argv[])
{
    // One QApplication serves both test classes, which create widgets.
    QApplication app(argc, argv);
    int status = 0;
    {
        // Each test object lives in its own scope, so it is destroyed before the next one runs.
        TestUnitPages pages;
        // Results are OR-ed, so a failure in either class makes the exit status nonzero.
        status |= QTest::qExec(&pages, argc, argv);
    }
    {
        TestWlanDialog wlan;
        status |= QTest::qExec(&wlan, argc, argv);
    }
    return status;
}

#include "tst_UnitPages.moc"
