/*
 * Builds the "Web Service" group box: labelled URL, user and password edits, the alive-test and
 * VaudisX buttons, the API-service edit and a selectable result label, all in one grid. The base
 * TSystemGroupBox handles visibility by software profile. On top of that, ShowFor shows the
 * alive-test button only where the profile allows it, ShowDebugFor shows the VaudisX extras only
 * in debug mode, and LabelFor puts in the VaudisX captions.
 */
#include "WebServiceGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"

namespace {

// Creates a widget of any type that takes (text, parent), parents it to the group and gives it its
// language tag through SetTag.
template <typename TWidget> TWidget *Tagged(const QString &text, int tag, QWidget *parent)
{
    auto *widget = new TWidget(text, parent);
    SetTag(widget, tag);
    return widget;
}

// Sets object name and length limit together: 250 characters for the URL, 100 for user and
// password.
QLineEdit *Edit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

TWebServiceGroup::TWebServiceGroup(QWidget *parent)
    : TSystemGroupBox(
        QStringLiteral("Web Service"), 2220, QStringLiteral("GroupBoxWebService"), &TSoftwareProfile::Web, parent)
    , FUrlLabel(Tagged<QLabel>(QStringLiteral("URL"), 2221, this))
    , FUserLabel(Tagged<QLabel>(QStringLiteral("Benutzer"), 2222, this))
    , FPasswordLabel(Tagged<QLabel>(QStringLiteral("Passwort"), 2223, this))
    , FUrl(Edit(QStringLiteral("EditUrl"), 250, this))
    , FUser(Edit(QStringLiteral("EditAliveUsername"), 100, this))
    , FPassword(Edit(QStringLiteral("EditAlivePassword"), 100, this))
    , FAliveTest(Tagged<QPushButton>(QStringLiteral("Verbindungstest"), 2224, this))
    , FVaudisXAdmin(Tagged<QPushButton>(QStringLiteral("VaudisX Admin"), 2225, this))
    , FApiService(new QLineEdit(this))
    , FAliveResult(new QLabel(this))
{
    FPassword->setEchoMode(QLineEdit::Password);
    FAliveTest->setObjectName(QStringLiteral("ButtonAliveTest"));
    FApiService->setObjectName(QStringLiteral("LabeledEditAPIservice"));
    FApiService->setPlaceholderText(QStringLiteral("API-Service"));
    FAliveResult->setObjectName(QStringLiteral("LabelAliveResultText"));
    FAliveResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *web = new QGridLayout(this);
    web->addWidget(FUrlLabel, 0, 0);
    web->addWidget(FUrl, 0, 1);
    web->addWidget(FUserLabel, 1, 0);
    web->addWidget(FUser, 1, 1);
    web->addWidget(FPasswordLabel, 2, 0);
    web->addWidget(FPassword, 2, 1);
    // Row 3 stays free for the button row added below, so the result label sits under the buttons,
    // spanning both columns.
    web->addWidget(FAliveResult, 4, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FAliveTest);
    buttons->addWidget(FVaudisXAdmin);
    buttons->addWidget(FApiService);
    buttons->addStretch();
    web->addLayout(buttons, 3, 0, 1, 2);
}

void TWebServiceGroup::ShowFor(TSoftware software)
{
    TSystemGroupBox::ShowFor(software);
    // Runs after the base call, so the profile's AliveTest flag has the last word on this button.
    FAliveTest->setVisible(SoftwareProfile(software).AliveTest);
}

void TWebServiceGroup::ShowDebugFor(TSoftware software, bool debug)
{
    // Both need debug mode and VaudisX; any other software hides them even in debug mode.
    FVaudisXAdmin->setVisible(debug && software == pVaudisX);
    FApiService->setVisible(debug && software == pVaudisX);
}

bool TWebServiceGroup::LabelFor(TSoftware software)
{
    // Labels are only ever set to the VaudisX texts here; a later call for another system returns
    // false and leaves them as they are.
    if (software != pVaudisX)
        return false;
    FUrlLabel->setText(QStringLiteral("BaseServiceURL"));
    FUserLabel->setText(QStringLiteral("App ID"));
    FPasswordLabel->setText(QStringLiteral("App Key"));
    return true;
}
