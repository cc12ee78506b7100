/*
 * Connects the start page's three flag buttons to language switching. A click stores the language
 * number in the ini under SPEECH/Speech, then switches to it. ToggleGermanEnglish switches without
 * storing anything. LoadCustomFlag puts a picture from the speech folder on the third flag.
 */
#include "LanguageFlagsView.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "LanguageSwitcher.h"
#include "PageStart.h"

TLanguageFlagsView::TLanguageFlagsView(
    TPageStart *start, TLanguageSwitcher &language, const TIniFile &ini, const QString &speechFolder, QObject *parent)
    : QObject(parent)
    , FStart(start)
    , FLanguage(language)
    , FIni(ini)
    , FSpeechFolder(speechFolder)
{
    // The German, English and custom flags map to 0, 1 and 2, and the same number goes to both the
    // ini and the switcher.
    connect(FStart->FlagGerman(), &QPushButton::clicked, this, [this] { FlagClicked(0); });
    connect(FStart->FlagEnglish(), &QPushButton::clicked, this, [this] { FlagClicked(1); });
    connect(FStart->FlagCustom(), &QPushButton::clicked, this, [this] { FlagClicked(2); });
}

void TLanguageFlagsView::FlagClicked(int sprache)
{
    FIni.WriteString(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QString::number(sprache));
    FLanguage.Sprachumschaltung(sprache);
}

void TLanguageFlagsView::ToggleGermanEnglish()
{
    // From 0 this gives 1, and from 1 it gives 2, which wraps to 0; from 2 the next value is 3,
    // which also becomes 0.
    const int next = FLanguage.Sprache() + 1;
    FLanguage.Sprachumschaltung(next > 1 ? 0 : next);
}

void TLanguageFlagsView::LoadCustomFlag()
{
    // The .jpg name is tried before .jpeg, and a missing or unreadable file moves on to the next
    // name; if neither loads, the button keeps its icon. The file name is appended straight to the
    // folder string, so the folder needs its trailing separator.
    for (const char *name : { "userflag.jpg", "userflag.jpeg" }) {
        const QString file = FSpeechFolder + QLatin1String(name);
        if (!QFileInfo::exists(file))
            continue;
        const QPixmap picture(file);
        if (picture.isNull())
            continue;
        QPushButton *flag = FStart->FlagCustom();
        flag->setIcon(QIcon(picture));
        flag->setIconSize(QSize(32, 20));
        return;
    }
}
