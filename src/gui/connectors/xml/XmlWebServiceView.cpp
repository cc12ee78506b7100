/*
 * Binds the web-service edits to a TXmlConnector: ShowConnection fills them, Entered reads them
 * into a TXmlConnection, and the alive-test button starts a test with the entered values. The
 * connector's alive-test runner reports back through Outcome. Its message goes to the result
 * label, and its pass or fail replaces the button caption until the button loses focus.
 */
#include "XmlWebServiceView.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AliveTestRunner.h"
#include "XmlConnector.h"

TXmlWebServiceView::TXmlWebServiceView(const TWidgets &widgets, TXmlConnector &connector, QObject *parent)
    : QObject(parent)
    , FWidgets(widgets)
    , FConnector(connector)
    , FCaption(widgets.AliveTest->text())
{
    connect(FWidgets.AliveTest, &QPushButton::clicked, this, &TXmlWebServiceView::ButtonAliveTestClick);
    connect(&FConnector.AliveTests(), &TAliveTestRunner::Outcome, this, &TXmlWebServiceView::GetAliveTestResult);
    // The view watches the button's events to catch its focus-out.
    FWidgets.AliveTest->installEventFilter(this);
}

void TXmlWebServiceView::ShowConnection(const TXmlConnection &c)
{
    FWidgets.Url->setText(c.Url);
    FWidgets.Username->setText(c.Username);
    FWidgets.Password->setText(c.Password);
    // Without a subsystem edit the field is skipped here and read as an empty string in Entered.
    if (FWidgets.SubSystemName)
        FWidgets.SubSystemName->setText(c.SubSystemName);
    FWidgets.APIservice->setText(c.APIservice);
}

TXmlConnection TXmlWebServiceView::Entered() const
{
    return { FWidgets.Url->text(), FWidgets.Username->text(), FWidgets.Password->text(),
        FWidgets.SubSystemName ? FWidgets.SubSystemName->text() : QString(), FWidgets.APIservice->text() };
}

void TXmlWebServiceView::ButtonAliveTestClick()
{
    // When the connector refuses to start the test, focus goes to the URL edit.
    if (!FConnector.StartAliveTest(Entered()))
        FWidgets.Url->setFocus();
}

void TXmlWebServiceView::GetAliveTestResult(const QString &Nachricht, bool Bestanden)
{
    FWidgets.Result->setText(Nachricht);
    FWidgets.AliveTest->setText(Bestanden ? QStringLiteral("OK") : QStringLiteral("Error"));
}

bool TXmlWebServiceView::eventFilter(QObject *watched, QEvent *event)
{
    // The result caption lasts until the focus leaves the button.
    if (watched == FWidgets.AliveTest && event->type() == QEvent::FocusOut)
        FWidgets.AliveTest->setText(FCaption);
    // Never consumes the event, so the button still handles its own focus-out.
    return QObject::eventFilter(watched, event);
}
