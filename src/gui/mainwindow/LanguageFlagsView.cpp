/*
 * Paints the German and English flag icons in code, wires the three start-panel flag buttons to
 * language numbers 0, 1 and 2, and loads a picture for the custom flag from the speech folder. A
 * flag click stores the choice in the ini file and applies it; the German-English toggle applies
 * without storing.
 */
#include "LanguageFlagsView.h"

#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "LanguageSwitcher.h"
#include "PageStart.h"

namespace {

constexpr QSize FLAG_SIZE(30, 18);

QPixmap GermanFlag()
{
    QPixmap flag(FLAG_SIZE);
    QPainter p(&flag);
    // With an 18-pixel height each stripe is 6 high; the last one takes whatever the division
    // leaves.
    const int h = FLAG_SIZE.height() / 3;
    p.fillRect(0, 0, FLAG_SIZE.width(), h, Qt::black);
    p.fillRect(0, h, FLAG_SIZE.width(), h, QColor(0xdd, 0x00, 0x00));
    p.fillRect(0, 2 * h, FLAG_SIZE.width(), FLAG_SIZE.height() - 2 * h, QColor(0xff, 0xce, 0x00));
    return flag;
}

QPixmap EnglishFlag()
{
    QPixmap flag(FLAG_SIZE);
    flag.fill(QColor(0x01, 0x21, 0x69));
    QPainter p(&flag);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(QPoint(0, 0), FLAG_SIZE);
    // The red diagonals are drawn over the wider white ones, and the red cross over the white
    // cross, so each red band keeps a white edge.
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(QColor(0xc8, 0x10, 0x2e), 1.5));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.fillRect(r.width() / 2 - 3, 0, 6, r.height(), Qt::white);
    p.fillRect(0, r.height() / 2 - 3, r.width(), 6, Qt::white);
    p.fillRect(r.width() / 2 - 2, 0, 4, r.height(), QColor(0xc8, 0x10, 0x2e));
    p.fillRect(0, r.height() / 2 - 2, r.width(), 4, QColor(0xc8, 0x10, 0x2e));
    return flag;
}

} // namespace

TLanguageFlagsView::TLanguageFlagsView(
    TPageStart *start, TLanguageSwitcher &language, const TIniFile &ini, const QString &speechFolder, QObject *parent)
    : QObject(parent)
    , FStart(start)
    , FLanguage(language)
    , FIni(ini)
    , FSpeechFolder(speechFolder)
{
    FStart->FlagGerman()->setIcon(QIcon(GermanFlag()));
    FStart->FlagEnglish()->setIcon(QIcon(EnglishFlag()));
    FStart->FlagGerman()->setIconSize(FLAG_SIZE);
    FStart->FlagEnglish()->setIconSize(FLAG_SIZE);
    connect(FStart->FlagGerman(), &QPushButton::clicked, this, [this] { FlagClicked(0); });
    connect(FStart->FlagEnglish(), &QPushButton::clicked, this, [this] { FlagClicked(1); });
    // The custom button gets no icon here; LoadCustomFlag sets it when a picture exists.
    connect(FStart->FlagCustom(), &QPushButton::clicked, this, [this] { FlagClicked(2); });
}

void TLanguageFlagsView::FlagClicked(int sprache)
{
    FIni.WriteString(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QString::number(sprache));
    FLanguage.Sprachumschaltung(sprache);
}

void TLanguageFlagsView::ToggleGermanEnglish()
{
    // Any language other than German wraps to German: 0 gives 1, 1 gives 0, and 2 or 3 give 0.
    const int next = FLanguage.Sprache() + 1;
    FLanguage.Sprachumschaltung(next > 1 ? 0 : next);
}

void TLanguageFlagsView::LoadCustomFlag()
{
    for (const char *name : { "userflag.jpg", "userflag.jpeg" }) {
        const QString file = FSpeechFolder + QLatin1String(name);
        if (!QFileInfo::exists(file))
            continue;
        const QPixmap picture(file);
        // An unreadable file yields a null pixmap, and the .jpeg name is tried next; when neither
        // loads, the custom button stays as it was.
        if (picture.isNull())
            continue;
        QPushButton *flag = FStart->FlagCustom();
        flag->setIcon(QIcon(picture));
        flag->setIconSize(FLAG_SIZE);
        return;
    }
}
