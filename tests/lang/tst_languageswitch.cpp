/*
 * Tests how the main window and its tab captions follow a language switch by Sprachumschaltung.
 * Captions() walks the window for every widget or tab carrying a tag number and records its
 * current text, and SaveButtons() finds the buttons marked by SAVE_BUTTON_PROPERTY. The tests
 * compare those texts with LanguageText for the language file in the fixture's speech folder, use
 * custom files with few or overlong entries, and check that flag clicks store the choice in
 * SPEECH/Speech while Alt+F12 does not. Data rows use 0 for German, 1 for English, 2 for custom
 * and 3 for Spanish.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include "FormFixture.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "LanguageText.h"
#include "PageStart.h"

// Every tagged caption of the main window and its tab captions, with the
// number each carries.
struct TCaption
{
    // A tab index or the widget's class name, used only in failure messages.
    QString Where;
    int Tag;
    QString Text;
};

static QList<TCaption> Captions(QWidget *root)
{
    QList<TCaption> result;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren leaves out the root, so it is added in front.
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                // Tab captions carry their own tags, looked up per index; tag 0 means untagged.
                if (TabTagOf(tabs, i) != 0)
                    result.append({ QStringLiteral("tab %1").arg(i), TabTagOf(tabs, i), tabs->tabText(i) });
            }
        }
        const int tag = TagOf(w);
        if (tag == 0)
            continue;
        // Tagged widgets other than labels, buttons and group boxes are recorded with an empty
        // text.
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            text = group->title();
        result.append({ QString::fromLatin1(w->metaObject()->className()), tag, text });
    }
    return result;
}

static QList<QAbstractButton *> SaveButtons(QWidget *root)
{
    QList<QAbstractButton *> result;
    // Buttons without the property give an invalid value, which reads as false.
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->property(SAVE_BUTTON_PROPERTY).toBool())
            result.append(b);
    return result;
}

class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyTaggedCaptionFollowsTheLanguage_data();
    void everyTaggedCaptionFollowsTheLanguage();
    void englishLeavesNoGermanCaption();
    void englishWindowShowsNoGermanText();
    void customFileWithOnlySaveText();
    void overlongCaptionsDoNotWidenTheWindow();
    void unknownLanguageNumber();
    void flagClickStoresLanguage();
    void altF12TogglesWithoutStoring();
    void startLanguageFromSettings_data();
    void startLanguageFromSettings();
    void customFlagPicture();
    void otherWindowsAreTranslated();

private:
    std::unique_ptr<TFormFixture> FFixture;
};

void TestLanguageSwitch::init() { FFixture = std::make_unique<TFormFixture>(); }

void TestLanguageSwitch::cleanup() { FFixture.reset(); }

void TestLanguageSwitch::everyTaggedCaptionFollowsTheLanguage_data()
{
    QTest::addColumn<int>("sprache");
    QTest::newRow("german") << 0;
    QTest::newRow("english") << 1;
    QTest::newRow("custom") << 2;
    QTest::newRow("spanish") << 3;
}

void TestLanguageSwitch::everyTaggedCaptionFollowsTheLanguage()
{
    QFETCH(int, sprache);
    TMainWindow &form = FFixture->Create();
    // Start from another language so that every caption has to change.
    form.Language().Sprachumschaltung(sprache == 1 ? 3 : 1);
    form.Language().Sprachumschaltung(sprache);
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    const QString file = LanguageFileName(sprache);
    const QList<TCaption> captions = Captions(&form);
    // More than 60 captions guards against a walk that finds next to nothing.
    QVERIFY(captions.size() > 60);
    for (const TCaption &c : captions) {
        const QString expected = LanguageText(folder, file, c.Tag);
        // "Error" is what LanguageText gives for a number the file lacks.
        QVERIFY2(expected != QStringLiteral("Error"), qPrintable(QStringLiteral("no text %1").arg(c.Tag)));
        QVERIFY2(c.Text == expected, qPrintable(QStringLiteral("%1 %2: %3").arg(c.Where).arg(c.Tag).arg(c.Text)));
    }
    const QList<QAbstractButton *> saves = SaveButtons(&form);
    QVERIFY(saves.size() >= 3);
    for (QAbstractButton *b : saves)
        QCOMPARE(b->text(), LanguageText(folder, file, 1020));
    QCOMPARE(form.findChild<TPageStart *>()->LoginButton()->text(), LanguageText(folder, file, 1060));
}

void TestLanguageSwitch::englishLeavesNoGermanCaption()
{
    TMainWindow &form = FFixture->Create();
    form.Language().Sprachumschaltung(1);
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    int translated = 0;
    for (const TCaption &c : Captions(&form)) {
        const QString german = LanguageText(folder, QStringLiteral("german"), c.Tag);
        if (german == LanguageText(folder, QStringLiteral("english"), c.Tag))
            continue; // product names and words both languages share
        ++translated;
        QVERIFY2(c.Text != german, qPrintable(QStringLiteral("%1 still German: %2").arg(c.Tag).arg(c.Text)));
    }
    // More than 50 captions that differ between the languages must have been checked.
    QVERIFY(translated > 50);
}

// Every text of the main window's pages, tagged or not: labels, buttons,
// group and tab captions. The debug windows of their own (simulator,
// connector windows) are tools in German and are left out.
static QStringList VisibleTexts(QWidget *root)
{
    QStringList texts;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Widgets in separate top-level windows are skipped.
        if (w->window() != root)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        }
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
    }
    texts.removeAll(QString());
    return texts;
}

void TestLanguageSwitch::englishWindowShowsNoGermanText()
{
    // Captions without a number stay German whatever the language: every
    // text must come from the dictionary, so none of the German ones may be
    // left in the English window.
    TMainWindow &form = FFixture->Create();
    form.Language().Sprachumschaltung(1);
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    QStringList german;
    QSet<QString> english;
    // Numbers 1 to 9999 are read from both files with an empty default; only German texts of at
    // least four characters that differ from English count.
    for (int number = 1; number < 10000; ++number) {
        const QString de = LanguageText(folder, QStringLiteral("german"), number, QString());
        const QString en = LanguageText(folder, QStringLiteral("english"), number, QString());
        english.insert(en);
        if (de.size() >= 4 && de != en)
            german << de;
    }
    // Words both languages use (a tab called "Software" in both) are no leftovers.
    german.removeIf([&english](const QString &de) { return english.contains(de); });
    QVERIFY(german.size() > 100);
    QStringList left;
    for (const QString &text : VisibleTexts(&form)) {
        // A text counts as German if it equals a German text or starts with one followed by a
        // blank, or if it holds an umlaut or ß.
        const bool germanText = std::any_of(german.cbegin(), german.cend(),
            [&text](const QString &de) { return text == de || text.startsWith(de + QLatin1Char(' ')); });
        const bool umlaut =
            std::any_of(text.cbegin(), text.cend(), [](QChar c) { return QStringLiteral("äöüÄÖÜß").contains(c); });
        if (germanText || umlaut)
            left << text;
    }
    left.removeDuplicates();
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("German: ") + left.join(QStringLiteral(" | "))));
    // An untagged hint label must also show English.
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("LabelDesignationHint"))->text(),
        QStringLiteral("(max 12 characters)"));
}

void TestLanguageSwitch::customFileWithOnlySaveText()
{
    QFile custom(FFixture->Paths().DirUserSpeechFiles + QStringLiteral("custom.ini"));
    QVERIFY(custom.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A custom file with only the save caption (1020).
    custom.write("[INDEX]\n1020=Sichern!\n");
    custom.close();
    TMainWindow &form = FFixture->Create();
    form.Language().Sprachumschaltung(2);
    for (QAbstractButton *b : SaveButtons(&form))
        QCOMPARE(b->text(), QStringLiteral("Sichern!"));
    // Every tagged caption, and the login button, then shows "Error".
    for (const TCaption &c : Captions(&form))
        QVERIFY2(c.Text == QStringLiteral("Error"), qPrintable(QStringLiteral("%1 %2").arg(c.Tag).arg(c.Text)));
    QCOMPARE(form.findChild<TPageStart *>()->LoginButton()->text(), QStringLiteral("Error"));
}

// A language file with a heading of 64 KB and a button caption of 1000
// characters: the window must not become wider than the screen (such a
// window's backing store grew by gigabytes while it was painted).
void TestLanguageSwitch::overlongCaptionsDoNotWidenTheWindow()
{
    QFile custom(FFixture->Paths().DirUserSpeechFiles + QStringLiteral("custom.ini"));
    QVERIFY(custom.open(QIODevice::WriteOnly | QIODevice::Truncate));
    custom.write(
        "[INDEX]\n5000=" + QByteArray("Abgabedaten ").repeated(5400) + "\n5030=" + QByteArray(1000, 'W') + "\n");
    custom.close();
    TMainWindow &form = FFixture->Create();
    form.Language().Sprachumschaltung(0);
    // Width with the shipped German texts, as the baseline.
    const int normal = form.minimumSizeHint().width();
    form.Language().Sprachumschaltung(2);
    const int screen = form.screen()->availableVirtualGeometry().width();
    // The window may grow no wider than the baseline or the available screen width, whichever is
    // larger.
    QVERIFY2(form.minimumSizeHint().width() <= std::max(normal, screen),
        qPrintable(QStringLiteral("%1 px").arg(form.minimumSizeHint().width())));
    QLabel *heading = nullptr;
    for (QLabel *label : form.findChildren<QLabel *>())
        if (TagOf(label) == 5000)
            heading = label;
    QVERIFY(heading);
    // The heading is cut to MAX_LANGUAGE_TEXT and its horizontal policy set to Ignored, so it no
    // longer sets the width.
    QCOMPARE(heading->text().size(), MAX_LANGUAGE_TEXT);
    QCOMPARE(heading->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    // Back to the shipped texts: the heading takes part in the layout again.
    form.Language().Sprachumschaltung(0);
    QVERIFY(heading->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored);
    // The minimum width returns exactly to the baseline.
    QCOMPARE(form.minimumSizeHint().width(), normal);
}

void TestLanguageSwitch::unknownLanguageNumber()
{
    // Looked-up texts come from English, tagged captions find no file.
    TMainWindow &form = FFixture->Create();
    // Number 7 has no language: save buttons take the English "Save" and every tagged caption
    // shows "Error".
    form.Language().Sprachumschaltung(7);
    for (QAbstractButton *b : SaveButtons(&form))
        QCOMPARE(b->text(), QStringLiteral("Save"));
    for (const TCaption &c : Captions(&form))
        QCOMPARE(c.Text, QStringLiteral("Error"));
}

void TestLanguageSwitch::flagClickStoresLanguage()
{
    TMainWindow &form = FFixture->Create();
    auto *start = form.findChild<TPageStart *>();
    // A flag click switches the language, stores its number in SPEECH/Speech and changes the help
    // button caption.
    start->FlagEnglish()->click();
    QCOMPARE(form.Language().Sprache(), 1);
    QCOMPARE(FFixture->Ini(QStringLiteral("SPEECH"), QStringLiteral("Speech")), QStringLiteral("1"));
    QCOMPARE(start->HelpButton()->text(), QStringLiteral("Help"));
    start->FlagGerman()->click();
    QCOMPARE(FFixture->Ini(QStringLiteral("SPEECH"), QStringLiteral("Speech")), QStringLiteral("0"));
    QCOMPARE(start->HelpButton()->text(), QStringLiteral("Hilfe"));
}

void TestLanguageSwitch::altF12TogglesWithoutStoring()
{
    TMainWindow &form = FFixture->Create();
    // The window must be shown and active so that the key press reaches its shortcut.
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *start = form.findChild<TPageStart *>();
    QTest::keyClick(&form, Qt::Key_F12, Qt::AltModifier);
    QCOMPARE(form.Language().Sprache(), 1);
    QCOMPARE(start->HelpButton()->text(), QStringLiteral("Help"));
    QTest::keyClick(&form, Qt::Key_F12, Qt::AltModifier);
    QCOMPARE(form.Language().Sprache(), 0);
    QCOMPARE(start->HelpButton()->text(), QStringLiteral("Hilfe"));
    // Alt+F12 switches between 0 and 1 but stores nothing.
    QCOMPARE(FFixture->Ini(QStringLiteral("SPEECH"), QStringLiteral("Speech")), QStringLiteral("<none>"));
}

void TestLanguageSwitch::startLanguageFromSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("sprache");
    QTest::addColumn<QString>("help");
    QTest::newRow("spanish") << "3" << 3 << "Ayuda";
    // A stored value that is no number starts in German (0).
    QTest::newRow("not a number") << "x" << 0 << "Hilfe";
    QTest::newRow("english") << "1" << 1 << "Help";
}

void TestLanguageSwitch::startLanguageFromSettings()
{
    QFETCH(QString, stored);
    QFETCH(int, sprache);
    QFETCH(QString, help);
    FFixture->SetIni(QStringLiteral("SPEECH"), QStringLiteral("Speech"), stored);
    TMainWindow &form = FFixture->Create();
    QCOMPARE(form.Language().Sprache(), sprache);
    QCOMPARE(form.findChild<TPageStart *>()->HelpButton()->text(), help);
}

void TestLanguageSwitch::customFlagPicture()
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // A picture saved as userflag.jpeg in the speech folder becomes the icon of the custom flag.
    QVERIFY(picture.save(FFixture->Paths().DirUserSpeechFiles + QStringLiteral("userflag.jpeg"), "JPEG"));
    TMainWindow &form = FFixture->Create();
    QVERIFY(!form.findChild<TPageStart *>()->FlagCustom()->icon().isNull());
}

void TestLanguageSwitch::otherWindowsAreTranslated()
{
    // Dialogs and connector windows of other subsystems take part by their tags.
    TMainWindow &form = FFixture->Create();
    // A separate widget outside the main window; the switch still reaches its tagged label by tag
    // 2102, while the untagged label keeps its text.
    QWidget other;
    auto *label = new QLabel(QStringLiteral("Hilfe"), &other);
    SetTag(label, 2102);
    auto *untagged = new QLabel(QStringLiteral("fest"), &other);
    form.Language().Sprachumschaltung(3);
    QCOMPARE(label->text(), QStringLiteral("Ayuda"));
    QCOMPARE(untagged->text(), QStringLiteral("fest"));
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
