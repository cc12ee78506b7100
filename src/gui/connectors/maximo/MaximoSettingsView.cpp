#include "MaximoSettingsView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "AppContext.h"
#include "MaximoConnector.h"
#include "SaveButtonCaption.h"

namespace {

constexpr int RECEIVER_MAX = 50;
constexpr int URL_MAX = 250;
constexpr int FIELD_MAX = 100;

} // namespace

// Binds the widgets of the Maximo receiver group and web-service group to the connector. The
// receiver edits and their save button are looked up in the receiver group. A Save button and a
// hidden test button are created in the web-service group. Saving the receiver goes through the
// connector. Saving the access data stores a TXmlConnection under the connection name and emits
// ConnectionSaved. Failures go to the INI error message through the context. Both save buttons
// show the OK caption after success through TSaveButtonCaption.
TMaximoSettingsView::TMaximoSettingsView(const TWidgets &widgets, TMaximoConnector &connector, TAppContext &context,
    const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FWidgets(widgets)
    , FConnector(connector)
    , FContext(context)
    , FConnectionName(connectionName)
    , FSaveWeb(new QPushButton(QStringLiteral("Save"), widgets.WebService))
    // Owned by the group until the window places it on the XML tab.
    , FTest(new QPushButton(QStringLiteral("Maximo (Test)"), widgets.WebService))
    , FWebCaption(new TSaveButtonCaption(FSaveWeb))
{
    // The receiver group comes with two edits and its save button.
    const QList<QLineEdit *> edits = widgets.Receiver->findChildren<QLineEdit *>();
    // The first two line edits found are taken as receiver and site ID. With fewer than two, both
    // pointers stay null, and ShowStoredValues and ButtonSaveReceiverNoClick then do nothing for
    // them.
    if (edits.size() >= 2) {
        FReceiver = edits.at(0);
        FSiteId = edits.at(1);
        FReceiver->setObjectName(QStringLiteral("EditReceiverNo"));
        FSiteId->setObjectName(QStringLiteral("EditSiteID"));
        FReceiver->setMaxLength(RECEIVER_MAX);
        FSiteId->setMaxLength(RECEIVER_MAX);
    }
    // The first push button found in the receiver group is its save button. Without one there is
    // no receiver caption, and SetButtonCaptions skips it.
    FSaveReceiver = widgets.Receiver->findChild<QPushButton *>();
    if (FSaveReceiver) {
        FSaveReceiver->setObjectName(QStringLiteral("ButtonSaveReceiverNo"));
        FReceiverCaption = new TSaveButtonCaption(FSaveReceiver);
        connect(FSaveReceiver, &QPushButton::clicked, this, &TMaximoSettingsView::ButtonSaveReceiverNoClick);
    }
    FSaveWeb->setObjectName(QStringLiteral("ButtonSaveQntSettings"));
    // The button goes into a new row, column 1, only when the group's layout is a grid; otherwise
    // it is not placed in a layout.
    if (auto *grid = qobject_cast<QGridLayout *>(widgets.WebService->layout()))
        grid->addWidget(FSaveWeb, grid->rowCount(), 1, Qt::AlignLeft);
    // Hidden until SetSoftware picks a system that uses it.
    FSaveWeb->setVisible(false);
    connect(FSaveWeb, &QPushButton::clicked, this, &TMaximoSettingsView::ButtonSaveQntSettingsClick);
    FTest->setObjectName(QStringLiteral("ButtonMaximoTest"));
    FTest->setVisible(false);
    connect(FTest, &QPushButton::clicked, this, &TMaximoSettingsView::ButtonMaximoTestClick);
    connect(&FConnector, &TMaximoConnector::TestEnded, FTest, [this] { FTest->setEnabled(true); });
}

void TMaximoSettingsView::SetButtonCaptions(const QString &ok, const QString &save)
{
    if (FReceiverCaption)
        FReceiverCaption->SetCaptions(ok, save);
    FWebCaption->SetCaptions(ok, save);
}

void TMaximoSettingsView::SetSoftware(TSoftware software)
{
    // Save is shown for pQNT and pDracar, the test button only for pQNT.
    FSaveWeb->setVisible(software == pQNT || software == pDracar);
    FTest->setVisible(software == pQNT);
}

void TMaximoSettingsView::ShowStoredValues()
{
    if (FReceiver)
        FReceiver->setText(FConnector.ReceiverQNT());
    if (FSiteId)
        FSiteId->setText(FConnector.SiteIdQNT());
}

void TMaximoSettingsView::ButtonSaveReceiverNoClick()
{
    if (!FReceiver || !FSiteId)
        return;
    // Both values are trimmed and cut to 50 characters and written back into the edits, so they
    // show what was saved, e.g. "  A1  " becomes "A1".
    const QString receiver = FReceiver->text().trimmed().left(RECEIVER_MAX);
    const QString siteId = FSiteId->text().trimmed().left(RECEIVER_MAX);
    FReceiver->setText(receiver);
    FSiteId->setText(siteId);
    if (FConnector.SaveReceiver(receiver, siteId))
        FReceiverCaption->ShowSaved();
    else
        FContext.WriteErrorMessageToIniFile(QStringLiteral("Receiver/SiteID cannot be written"));
}

void TMaximoSettingsView::ButtonSaveQntSettingsClick()
{
    // URL is cut to 250 characters, user and password to 100, all trimmed; APIservice is only
    // trimmed. SubSystemName comes from the current connection, or is empty when
    // SetCurrentConnection was never called.
    const TXmlConnection connection { FWidgets.Url->text().trimmed().left(URL_MAX),
        FWidgets.Username->text().trimmed().left(FIELD_MAX), FWidgets.Password->text().trimmed().left(FIELD_MAX),
        FCurrent ? FCurrent().SubSystemName : QString(), FWidgets.APIservice->text().trimmed() };
    QString error;
    // On failure neither the caption changes nor ConnectionSaved is emitted.
    if (!connection.Store(FConnectionName, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return;
    }
    FWebCaption->ShowSaved();
    emit ConnectionSaved(connection);
}

void TMaximoSettingsView::ButtonMaximoTestClick()
{
    // If the test cannot start, the URL edit gets the focus instead of disabling the button.
    if (FConnector.StartTest())
        FTest->setEnabled(false);
    else
        FWidgets.Url->setFocus();
}
