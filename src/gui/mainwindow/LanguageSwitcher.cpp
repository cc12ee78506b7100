/*
 * Holds the current language number, looks up texts and messages in that language's file, and
 * translates widgets by the number each carries. Sprachumschaltung sets the number first, since
 * every lookup reads it. It then refreshes the common captions, relabels marked save buttons,
 * translates every tagged widget in every top-level window and finally emits LanguageSwitched.
 */
#include "LanguageSwitcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QWidget>

#include "LanguageTags.h"
#include "LanguageText.h"

namespace {

const QString ERROR_TEXT = QStringLiteral("Error");

// ApplyLanguage knows only the four files; the looked-up captions fall back
// to English for other numbers (LanguageFileName).
QString ApplyFileName(int sprache)
{
    switch (sprache) {
    case 0:
        return QStringLiteral("german");
    case 1:
        return QStringLiteral("english");
    case 2:
        return QStringLiteral("custom");
    case 3:
        return QStringLiteral("spanish");
    default:
        return QString();
    }
}

// A caption wider than the screen (a language file with an overlong text)
// would make the whole window that wide through the layouts: a window of
// hundreds of thousands of pixels whose backing store grows by gigabytes while
// it is painted. Such a caption gives up its say in the width; the layout
// sizes it and the text is cut. A normal caption later gets its policy back.
const char ORIGINAL_POLICY_PROPERTY[] = "captionPolicy";

// Restores any saved policy before measuring, so a second overlong caption saves the widget's own
// policy rather than Ignored. Example: with a 1920-pixel limit, a hint of 250000 sets Ignored; a
// later hint of 300 gets the original policy back.
void KeepCaptionWithinScreen(QWidget *widget)
{
    const QScreen *screen = widget->screen();
    // Without a screen, 1920 pixels serves as the limit.
    const int limit = screen ? screen->availableVirtualGeometry().width() : 1920;
    const QVariant original = widget->property(ORIGINAL_POLICY_PROPERTY);
    if (original.isValid()) {
        widget->setSizePolicy(original.value<QSizePolicy>());
        widget->setProperty(ORIGINAL_POLICY_PROPERTY, QVariant());
    }
    if (widget->sizeHint().width() <= limit)
        return;
    QSizePolicy policy = widget->sizePolicy();
    widget->setProperty(ORIGINAL_POLICY_PROPERTY, QVariant::fromValue(policy));
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    widget->setSizePolicy(policy);
}

} // namespace

TLanguageSwitcher::TLanguageSwitcher(const QString &speechFolder, QObject *parent)
    : QObject(parent)
    , FSpeechFolder(speechFolder)
{
}

QString TLanguageSwitcher::Landessprache() const { return LanguageFileName(FSprache); }

QString TLanguageSwitcher::Text(int number) const
{
    return LanguageText(FSpeechFolder, Landessprache(), number, ERROR_TEXT);
}

QStringList TLanguageSwitcher::Texts(const QList<int> &numbers) const
{
    QStringList texts;
    for (int number : numbers)
        texts << Text(number);
    return texts;
}

QString TLanguageSwitcher::Message(int number) const
{
    return LanguageMessage(FSpeechFolder, Landessprache(), number, ERROR_TEXT);
}

void TLanguageSwitcher::Sprachumschaltung(int sprache)
{
    // Set before the lookups below, which take the file name from it.
    FSprache = sprache;
    FCaptions.Ok = Text(1010);
    FCaptions.Save = Text(1020);
    FCaptions.Connect = Text(1030);
    FCaptions.Disconnect = Text(1040);
    FCaptions.Login = Text(1060);
    FCaptions.Logout = Text(1070);
    FCaptions.Limit = Text(4070);
    FCaptions.Registration = Text(4080);
    FCaptions.Chassis = Text(4090);
    // Save buttons carry no tag, so ApplyLanguage would not reach them; they are relabelled here
    // across all top-level windows.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->property(SAVE_BUTTON_PROPERTY).toBool())
                button->setText(FCaptions.Save);
        }
    }
    ApplyLanguage(sprache);
    // Emitted after the tagged captions are set, so listeners can overwrite them with generated
    // ones.
    emit LanguageSwitched();
}

QString TLanguageSwitcher::TextOf(int sprache, int number) const
{
    const QString file = ApplyFileName(sprache);
    // A number with no file gives "Error" without reading anything.
    return file.isEmpty() ? ERROR_TEXT : LanguageText(FSpeechFolder, file, number, ERROR_TEXT);
}

void TLanguageSwitcher::TranslateWidget(QWidget *widget, int sprache) const
{
    // Tab captions have no widget of their own, so a tab widget translates them from its per-index
    // numbers, then is treated like any other widget for its own tag.
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const int tag = TabTagOf(tabs, i);
            if (tag != 0)
                tabs->setTabText(i, TextOf(sprache, tag));
        }
    }
    const int tag = TagOf(widget);
    // Tag 0 means untagged, which is also what an absent property reads as.
    if (tag == 0)
        return;
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(TextOf(sprache, tag));
        KeepCaptionWithinScreen(label);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(TextOf(sprache, tag));
        KeepCaptionWithinScreen(button);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(TextOf(sprache, tag));
}

void TLanguageSwitcher::ApplyLanguageTo(QWidget *root, int sprache) const
{
    TranslateWidget(root, sprache);
    // findChildren searches recursively, so nested descendants are reached too.
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        TranslateWidget(child, sprache);
}

void TLanguageSwitcher::ApplyLanguage(int sprache) const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        ApplyLanguageTo(window, sprache);
}
