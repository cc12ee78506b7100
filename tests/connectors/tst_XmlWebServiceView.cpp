/*
 * Tests TXmlWebServiceView, which ties the URL, user and password edits, the Alive Test button and
 * a result label to a TXmlConnector. init puts these widgets into a shown window, leaving the
 * APIservice slot null. It also gives the connector an old connection to port 1, so a takeover can
 * be told apart from no change. A click runs the alive test against the local stub. A passed test
 * is expected to show the application's attributes, caption the button OK and hand the new
 * connection to the connector; a failed one shows the error and leaves the old connection in
 * place.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "AliveTestRunner.h"
#include "StubWebService.h"
#include "XmlConnector.h"
#include "XmlTestEnv.h"
#include "XmlWebServiceView.h"

// The "Alive Test" button with its edits and result label.
class TestXmlWebServiceView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void EmptyUrlOnlyFocuses();
    void PassedTestShowsResultAndTakesOver();
    void FailedTestShowsErrorAndKeepsConnection();

private:
    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<QWidget> FWindow;
    std::unique_ptr<TXmlConnector> FConnector;
    TXmlWebServiceView::TWidgets FWidgets {};
    TXmlWebServiceView *FView = nullptr;
};

void TestXmlWebServiceView::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FWindow = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(FWindow.get());
    FWidgets = { new QLineEdit, new QLineEdit, new QLineEdit, nullptr, new QLineEdit, new QPushButton("Alive Test"),
        new QLabel };
    for (QWidget *w : std::initializer_list<QWidget *> { FWidgets.Url, FWidgets.Username, FWidgets.Password,
             FWidgets.APIservice, FWidgets.AliveTest, FWidgets.Result })
        layout->addWidget(w);
    FConnector = std::make_unique<TXmlConnector>(FEnv->Context(), FEnv->Connection());
    FConnector->SetConnection({ "http://127.0.0.1:1/old", "old", "oldpw", {}, {} });
    FView = new TXmlWebServiceView(FWidgets, *FConnector, FWindow.get());
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
}

void TestXmlWebServiceView::cleanup()
{
    // The window goes first and takes the view with it as its child, before the connector the view
    // was given is reset.
    FWindow.reset();
    FConnector.reset();
    FStub.reset();
    FEnv.reset();
}

void TestXmlWebServiceView::EmptyUrlOnlyFocuses()
{
    FWidgets.Username->setFocus();
    // A URL of blanks counts as empty: the click only moves focus to the URL edit, starts no alive
    // test and leaves the label blank.
    FWidgets.Url->setText("   ");
    QTest::mouseClick(FWidgets.AliveTest, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(FWidgets.Url->hasFocus(), 2000);
    QCOMPARE(FConnector->AliveTests().findChildren<QObject *>().size(), 0);
    QCOMPARE(FWidgets.Result->text(), QString());
}

void TestXmlWebServiceView::PassedTestShowsResultAndTakesOver()
{
    FStub->Answer = "<MESSAGE><RESULT><RESPONSE><DATA><APPLICATION VENDOR=\"Acme\" NAME=\"DMS\"/></DATA></RESPONSE>"
                    "</RESULT></MESSAGE>";
    QSignalSpy accepted(FConnector.get(), &TXmlConnector::ConnectionAccepted);
    FWidgets.Url->setText(FStub->Url());
    FWidgets.Username->setText("alice");
    FWidgets.Password->setText("pw");
    QTest::mouseClick(FWidgets.AliveTest, Qt::LeftButton);
    // ConnectionAccepted is expected once the passed test has taken over the URL and user from the
    // edits.
    QVERIFY(accepted.wait(5000));
    QCOMPARE(FWidgets.Result->text(), QString("VENDOR=Acme  NAME=DMS"));
    QCOMPARE(FWidgets.AliveTest->text(), QString("OK"));
    QCOMPARE(FConnector->Connection().Url, FStub->Url());
    QCOMPARE(FConnector->Connection().Username, QString("alice"));
    // Leaving the button brings its own caption back.
    FWidgets.Url->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(FWidgets.AliveTest->text(), QString("Alive Test"), 2000);
}

void TestXmlWebServiceView::FailedTestShowsErrorAndKeepsConnection()
{
    FStub->Answer = "<MESSAGE><EXCEPTION><ERROR><CODE>42</CODE><TEXT>denied</TEXT></ERROR></EXCEPTION></MESSAGE>";
    FWidgets.Url->setText(FStub->Url());
    QTest::mouseClick(FWidgets.AliveTest, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(FWidgets.Result->text(), QString("CODE=42  ERROR=denied"), 5000);
    QCOMPARE(FWidgets.AliveTest->text(), QString("Error"));
    // The failed test leaves the connection set in init untouched.
    QCOMPARE(FConnector->Connection().Url, QString("http://127.0.0.1:1/old"));
}

// Needs a full application object because the tests show widgets.
QTEST_MAIN(TestXmlWebServiceView)
#include "tst_XmlWebServiceView.moc"
