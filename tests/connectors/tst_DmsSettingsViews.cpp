/*
 * Drives the Maximo, DRACAR+ and RAMOS settings views through real Qt widgets and checks what they
 * write to the ini file, to the T_SETTING row and to their connectors. For the Maximo view, init
 * builds a window holding a receiver group and a web-service group, and each Maximo case hands
 * those widgets to a TMaximoSettingsView. The DRACAR+ and RAMOS cases give their views an empty
 * group box of their own. Every case gets a fresh TXmlTestEnv and window, so no stored value
 * carries over from one case to the next.
 */
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "DmsStubs.h"
#include "DracarConnector.h"
#include "DracarSettingsView.h"
#include "MaximoConnector.h"
#include "MaximoSettingsView.h"
#include "RamosConnector.h"
#include "RamosSettingsView.h"
#include "StubWebService.h"
#include "XmlTestEnv.h"

// The settings groups of Maximo/SAP ERP, DRACAR+ and RAMOS: what a save
// stores, what the program start must not write, the test buttons.
class TestDmsSettingsViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ReceiverSave();
    void WebServiceSaveKeepsSubSystemName();
    void MaximoTestButton();
    void DracarSwitchWrittenOnlyByUser();
    void RamosSaveAndMaskedPassword();

private:
    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<QWidget> FWindow;
    QGroupBox *FReceiver = nullptr;
    QGroupBox *FWeb = nullptr;
    QLineEdit *FUrl = nullptr;
    QLineEdit *FUser = nullptr;
    QLineEdit *FPassword = nullptr;
    QLineEdit *FApi = nullptr;
    // Returned by the lambdas that the connectors and the view are given, so a case can change it
    // before the call that reads it, as MaximoTestButton does with the URL.
    TXmlConnection FConnection;
};

void TestDmsSettingsViews::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FWindow = std::make_unique<QWidget>();
    // The groups as the main window builds them.
    FReceiver = new QGroupBox(FWindow.get());
    // Only the two group boxes and the four web edits are handed to the view; the receiver edits
    // and the save button are reached only through the view's accessors.
    auto *form = new QFormLayout(FReceiver);
    form->addRow("Empfänger", new QLineEdit(FReceiver));
    form->addRow("SiteID", new QLineEdit(FReceiver));
    form->addRow(QString(), new QPushButton("Speichern", FReceiver));
    FWeb = new QGroupBox(FWindow.get());
    auto *grid = new QGridLayout(FWeb);
    FUrl = new QLineEdit(FWeb);
    FUser = new QLineEdit(FWeb);
    FPassword = new QLineEdit(FWeb);
    FApi = new QLineEdit(FWeb);
    grid->addWidget(FUrl, 0, 0);
    grid->addWidget(FUser, 1, 0);
    grid->addWidget(FPassword, 2, 0);
    grid->addWidget(FApi, 3, 0);
    // The fourth value, SUBSYS, is the same subsystem name that WebServiceSaveKeepsSubSystemName
    // puts into the database before it saves.
    FConnection = { "http://127.0.0.1:1/x", "old", "oldpw", "SUBSYS", "" };
}

void TestDmsSettingsViews::cleanup()
{
    // The window is deleted first, taking its group boxes and edits with it, while the environment
    // they saved into still exists.
    FWindow.reset();
    FEnv.reset();
}

void TestDmsSettingsViews::ReceiverSave()
{
    TMaximoConnector connector(FEnv->Context(), [this] { return FConnection; });
    TMaximoSettingsView view(
        { FReceiver, FWeb, FUrl, FUser, FPassword, FApi }, connector, FEnv->Context(), FEnv->Connection());
    // Written after the view is built, so the SiteID edit can show it only because
    // ShowStoredValues reads the ini file again.
    FEnv->Ini().WriteString("Administration", "SiteID", "STORED");
    view.ShowStoredValues();
    QCOMPARE(view.EditSiteID()->text(), QString("STORED"));
    // Blanks around both values must be trimmed on save while the blank inside "RCV 1" stays, and
    // the button caption turns to "OK" to confirm the save.
    view.EditReceiverNo()->setText("  RCV 1  ");
    view.EditSiteID()->setText(" S2 ");
    view.ButtonSaveReceiverNo()->click();
    QCOMPARE(FEnv->Ini().ReadString("Administration", "Receiver"), QString("RCV 1"));
    QCOMPARE(FEnv->Ini().ReadString("Administration", "SiteID"), QString("S2"));
    QCOMPARE(view.ButtonSaveReceiverNo()->text(), QString("OK"));
}

// The web-service "Save" stores the row at once; the VaudisX subsystem name
// it does not show stays as it is.
void TestDmsSettingsViews::WebServiceSaveKeepsSubSystemName()
{
    // Set straight in the database because the web group has no edit for the subsystem name.
    QSqlQuery(FEnv->Db()).exec("UPDATE T_SETTING SET SubSystemName = 'SUBSYS' WHERE ID = 1");
    TMaximoConnector connector(FEnv->Context(), [this] { return FConnection; });
    TMaximoSettingsView view(
        { FReceiver, FWeb, FUrl, FUser, FPassword, FApi }, connector, FEnv->Context(), FEnv->Connection());
    view.SetCurrentConnection([this] { return FConnection; });
    // The chosen software decides whether the save button shows: it is hidden for pFile and shown
    // for pDracar.
    view.SetSoftware(pFile);
    QVERIFY(view.ButtonSaveQntSettings()->isHidden());
    view.SetSoftware(pDracar);
    QVERIFY(!view.ButtonSaveQntSettings()->isHidden());
    // URL and user carry outer blanks that must be gone in the stored row; the password has none,
    // so it is compared as typed.
    FUrl->setText(" https://dms.example/q ");
    FUser->setText(" u ");
    FPassword->setText("p");
    // One click must emit ConnectionSaved exactly once.
    QSignalSpy saved(&view, &TMaximoSettingsView::ConnectionSaved);
    view.ButtonSaveQntSettings()->click();
    QCOMPARE(saved.size(), 1);
    QSqlQuery q(FEnv->Db());
    q.exec("SELECT Url, Username, Passwort, SubSystemName FROM T_SETTING WHERE ID = 1");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString("https://dms.example/q"));
    QCOMPARE(q.value(1).toString(), QString("u"));
    QCOMPARE(q.value(2).toString(), QString("p"));
    QCOMPARE(q.value(3).toString(), QString("SUBSYS"));
}

void TestDmsSettingsViews::MaximoTestButton()
{
    TStubWebService stub;
    QVERIFY(stub.Listen());
    stub.Responder = MaximoResponder("J");
    FConnection.Url = stub.Url();
    TMaximoConnector connector(FEnv->Context(), [this] { return FConnection; });
    TMaximoSettingsView view(
        { FReceiver, FWeb, FUrl, FUser, FPassword, FApi }, connector, FEnv->Context(), FEnv->Connection());
    QSignalSpy ended(&connector, &TMaximoConnector::TestEnded);
    // Called directly, not through a click. The button must stay disabled until the connector
    // emits TestEnded, and the stub must then have seen exactly one request.
    view.ButtonMaximoTestClick();
    QVERIFY(!view.ButtonMaximoTest()->isEnabled());
    QVERIFY(ended.wait(5000));
    QVERIFY(view.ButtonMaximoTest()->isEnabled());
    QCOMPARE(stub.Requests.size(), 1);
}

void TestDmsSettingsViews::DracarSwitchWrittenOnlyByUser()
{
    auto *group = new QGroupBox(FWindow.get());
    TDracarConnector connector(FEnv->Context(), FEnv->Connection(), [this] { return FConnection; });
    TDracarSettingsView view(group, connector);
    // A stored MechanicNo of "1" is shown as the switch being on.
    FEnv->Ini().WriteString("Dracar", "MechanicNo", "1");
    view.ShowStoredValues();
    QVERIFY(view.CheckBoxDracarUser()->isChecked());
    // Showing the stored value writes nothing back.
    QCOMPARE(FEnv->Ini().ReadString("Dracar", "MechanicNo"), QString("1"));
    // Each user click writes at once: switching off stores "0", and switching back on stores "-1",
    // not the "1" that was read.
    view.CheckBoxDracarUser()->click();
    QCOMPARE(FEnv->Ini().ReadString("Dracar", "MechanicNo"), QString("0"));
    view.CheckBoxDracarUser()->click();
    QCOMPARE(FEnv->Ini().ReadString("Dracar", "MechanicNo"), QString("-1"));
}

void TestDmsSettingsViews::RamosSaveAndMaskedPassword()
{
    auto *group = new QGroupBox(FWindow.get());
    TRamosConnector connector(FEnv->Context(), FEnv->Connection());
    TRamosSettingsView view(group, connector);
    // The password edit starts masked, and each click on the show checkbox toggles it between
    // Password and Normal echo.
    QCOMPARE(view.EditRamosPw()->echoMode(), QLineEdit::Password);
    view.CheckBoxRamosShowPw()->click();
    QCOMPARE(view.EditRamosPw()->echoMode(), QLineEdit::Normal);
    view.CheckBoxRamosShowPw()->click();
    QCOMPARE(view.EditRamosPw()->echoMode(), QLineEdit::Password);

    view.EditRamosPw()->setText("  pw 1 ");
    // These edits have no accessor on the view and are found by object name, so renaming them
    // breaks this test.
    group->findChild<QLineEdit *>("EditRamosOrderUrl")->setText(" https://ramos.example/order ");
    group->findChild<QLineEdit *>("EditRamosStock")->setText("S9");
    view.ButtonRamosSave()->click();
    const TIniFile ini = FEnv->Ini();
    QCOMPARE(ini.ReadString("Ramos", "Pw"), QString("pw 1"));
    QCOMPARE(ini.ReadString("Ramos", "OrderUrl"), QString("https://ramos.example/order"));
    QCOMPARE(ini.ReadString("Ramos", "Stock"), QString("S9"));
    // The connector reports the new order URL straight after the save, without being built again.
    QCOMPARE(connector.OrderServiceUrl(pRamos), QString("https://ramos.example/order"));
    QCOMPARE(view.ButtonRamosSave()->text(), QString("OK"));
}

QTEST_MAIN(TestDmsSettingsViews)
#include "tst_DmsSettingsViews.moc"
