/*
 * Builds the start panel: a logo and title, a hidden no-database notice, the language buttons and
 * the password login, centred vertically, with Help at the bottom right. An event filter on the
 * logo turns a double-click into LogoDoubleClicked. ShowNoDatabase replaces the login row with the
 * notice.
 */
#include "PageStart.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "LanguageTags.h"

TPageStart::TPageStart(QWidget *parent)
    : QWidget(parent)
    , FLogo(new QLabel(QStringLiteral("PC Tarvex File"), this))
    , FTitle(new QLabel(QStringLiteral("PC Tarvex"), this))
    , FNoDatabase(new QLabel(QStringLiteral("No database connection"), this))
    , FLoginLabel(new QLabel(QStringLiteral("Passwort"), this))
    , FPassword(new QLineEdit(this))
    , FLogin(new QPushButton(QStringLiteral("Anmelden"), this))
    , FHelp(new QPushButton(QStringLiteral("Hilfe"), this))
    , FFlagGerman(new QPushButton(QStringLiteral("Deutsch"), this))
    , FFlagEnglish(new QPushButton(QStringLiteral("English"), this))
    , FFlagCustom(new QPushButton(QStringLiteral("Custom"), this))
{
    QFont logoFont = FLogo->font();
    logoFont.setPointSize(22);
    logoFont.setBold(true);
    FLogo->setFont(logoFont);
    FLogo->setAlignment(Qt::AlignCenter);
    // A label has no double-click signal of its own, so the page filters the logo's events.
    FLogo->installEventFilter(this);
    QFont titleFont = FTitle->font();
    titleFont.setPointSize(14);
    FTitle->setFont(titleFont);
    FTitle->setAlignment(Qt::AlignCenter);
    FNoDatabase->setAlignment(Qt::AlignCenter);
    FNoDatabase->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // Stays hidden until ShowNoDatabase; nothing in this class hides it again.
    FNoDatabase->hide();
    FPassword->setEchoMode(QLineEdit::Password);
    SetTag(FLoginLabel, 2101);
    SetTag(FHelp, 2102);

    auto *flags = new QHBoxLayout;
    flags->addStretch();
    flags->addWidget(FFlagGerman);
    flags->addWidget(FFlagEnglish);
    flags->addWidget(FFlagCustom);
    flags->addStretch();

    auto *login = new QHBoxLayout;
    login->addStretch();
    login->addWidget(FLoginLabel);
    login->addWidget(FPassword);
    login->addWidget(FLogin);
    login->addStretch();

    // The two stretches around the content keep the logo, buttons and login centred vertically;
    // Help sits below the second one.
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(FLogo);
    layout->addWidget(FTitle);
    layout->addWidget(FNoDatabase);
    layout->addSpacing(16);
    layout->addLayout(flags);
    layout->addSpacing(16);
    layout->addLayout(login);
    layout->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(FHelp);
    layout->addLayout(bottom);
}

void TPageStart::ShowNoDatabase()
{
    // The label, edit and button are hidden together so no partial login remains; nothing here
    // shows them again.
    FLoginLabel->hide();
    FPassword->hide();
    FLogin->hide();
    FNoDatabase->show();
}

bool TPageStart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FLogo && event->type() == QEvent::MouseButtonDblClick)
        emit LogoDoubleClicked();
    return QWidget::eventFilter(watched, event);
}
