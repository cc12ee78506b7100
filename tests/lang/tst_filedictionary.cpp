/*
 * Tests TFileDictionary, which reads language files named "<language>.txt" from a folder and
 * translates keys using lines of the form "[key]  text". ParseLine's rules are checked row by row,
 * then loading, cutting of overlong texts, adding unknown words, keeping the current language when
 * the requested one is missing, and writing the current map as a new language file. It also checks
 * that TAppManager points its dictionary at a languages folder below the program-data root and
 * that language names cannot reach outside the folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AppManager.h"
#include "Dictionary.h"
#include "FileDictionary.h"
#include "LanguageText.h"

class TestFileDictionary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void parseLine_data();
    void parseLine();
    void loadsFileAndTranslates();
    void overlongTextIsCut();
    void unknownWordIsAddedAsItself();
    void missingLanguageKeepsCurrent();
    void createDefaultLanguageWritesMapAndListsIt();
    void appManagerGivesLanguagesFolder();
    void languageNameStaysInFolder();

private:
    void WriteFile(const QString &name, const QByteArray &content);

    // A fresh temporary folder per test serves as the languages folder.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestFileDictionary::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestFileDictionary::WriteFile(const QString &name, const QByteArray &content)
{
    QFile f(FDir->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestFileDictionary::overlongTextIsCut()
{
    // The 1 MiB text for "Save" is cut to MAX_LANGUAGE_TEXT characters, and the entry after it is
    // still read.
    WriteFile(QStringLiteral("english.txt"), "[Save]  " + QByteArray(1 << 20, 'S') + "\n[Open]  Open\n");
    TFileDictionary dictionary;
    dictionary.SetDirectory(FDir->path());
    QCOMPARE(dictionary.Translate(QStringLiteral("Save")), QString(MAX_LANGUAGE_TEXT, QLatin1Char('S')));
    QCOMPARE(dictionary.Translate(QStringLiteral("Open")), QStringLiteral("Open"));
}

void TestFileDictionary::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // Rows: the key is trimmed, blanks at the end of the text are kept, only carriage returns at
    // the very end are dropped, "[a]" alone gives an empty text, a second bracketed part makes the
    // line no entry, and text before the key is ignored.
    QTest::newRow("two blanks") << "[Save]  Speichern" << true << "Save"
                                << "Speichern";
    QTest::newRow("key trimmed") << "[  Save ]  Speichern" << true << "Save"
                                 << "Speichern";
    QTest::newRow("trailing blanks kept") << "[a]  b c  " << true << "a"
                                          << "b c  ";
    QTest::newRow("carriage return at the end") << "[a]  b \r\r" << true << "a"
                                                << "b ";
    QTest::newRow("carriage return inside kept") << "[a]  b\rc" << true << "a"
                                                 << "b\rc";
    QTest::newRow("empty text") << "[a]" << true << "a"
                                << "";
    QTest::newRow("no brackets") << "Save Speichern" << false << ""
                                 << "";
    QTest::newRow("bracket in text") << "[a]  see [b]" << false << ""
                                     << "";
    QTest::newRow("text before key") << "x[a]  b" << true << "a"
                                     << "b";
    QTest::newRow("empty line") << "" << false << ""
                                << "";
}

void TestFileDictionary::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, entry);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QString gotKey;
    QString gotText;
    // The key and text are compared only for lines that form an entry.
    QCOMPARE(TFileDictionary::ParseLine(line, &gotKey, &gotText), entry);
    if (entry) {
        QCOMPARE(gotKey, key);
        QCOMPARE(gotText, text);
    }
}

void TestFileDictionary::loadsFileAndTranslates()
{
    // UTF-8 bytes, CRLF and lone CR line ends, and a line without brackets, which is skipped.
    WriteFile(QStringLiteral("deutsch.txt"),
        "[Save]  Speichern\r\n[Close]  Schlie\xc3\x9f"
        "en\r\nrubbish\r\n[End]  Ende\r");
    TFileDictionary dictionary;
    dictionary.SetDirectory(FDir->path());
    // The only file in the folder becomes the current language.
    QCOMPARE(dictionary.Languages(), QStringList { QStringLiteral("deutsch") });
    QCOMPARE(dictionary.Language(), QStringLiteral("deutsch"));
    // The key is trimmed before lookup.
    QCOMPARE(dictionary.Translate(QStringLiteral("  Save ")), QStringLiteral("Speichern"));
    QCOMPARE(dictionary.Translate(QStringLiteral("Close")), QString::fromUtf8("Schließen"));
    QCOMPARE(dictionary.Translate(QStringLiteral("End")), QStringLiteral("Ende"));
}

void TestFileDictionary::unknownWordIsAddedAsItself()
{
    TFileDictionary dictionary;
    dictionary.SetDirectory(FDir->path());
    // An unknown word comes back trimmed and is added with itself as text.
    QCOMPARE(dictionary.Translate(QStringLiteral(" Hello ")), QStringLiteral("Hello"));
    // The default translation replaces the entry added above; its key is trimmed too.
    dictionary.SetDefaultTranslation(QStringLiteral(" Hello"), QStringLiteral("Hallo"));
    QCOMPARE(dictionary.Translate(QStringLiteral("Hello")), QStringLiteral("Hallo"));
}

void TestFileDictionary::missingLanguageKeepsCurrent()
{
    WriteFile(QStringLiteral("a.txt"), "[k]  A\n");
    TFileDictionary dictionary;
    dictionary.SetDirectory(FDir->path());
    // A language without a file is ignored and "a" stays current.
    dictionary.SetLanguage(QStringLiteral("missing"));
    QCOMPARE(dictionary.Language(), QStringLiteral("a"));
    QCOMPARE(dictionary.Translate(QStringLiteral("k")), QStringLiteral("A"));
}

void TestFileDictionary::createDefaultLanguageWritesMapAndListsIt()
{
    TFileDictionary dictionary;
    dictionary.SetDirectory(FDir->path());
    QVERIFY(dictionary.Languages().isEmpty());
    dictionary.SetDefaultTranslation(QStringLiteral("Save"), QString::fromUtf8("Guardar ñ"));
    dictionary.Translate(QStringLiteral("Open"));
    // Writes the current map, with the default translation and the word met by Translate, as
    // "es.txt" and lists it as a language.
    QVERIFY(dictionary.CreateDefaultLanguage(QStringLiteral("es")));
    QCOMPARE(dictionary.Languages(), QStringList { QStringLiteral("es") });

    TFileDictionary reread;
    reread.SetDirectory(FDir->path());
    // A second dictionary reads the written file back, including the non-ASCII text.
    QCOMPARE(reread.Translate(QStringLiteral("Save")), QString::fromUtf8("Guardar ñ"));
    QCOMPARE(reread.Translate(QStringLiteral("Open")), QStringLiteral("Open"));
    QFile f(FDir->filePath(QStringLiteral("es.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("[Open]  Open\n"));
}

void TestFileDictionary::appManagerGivesLanguagesFolder()
{
    // Points the program-data root at the temporary folder; SetData(adName, ...) selects the
    // subfolder whose "languages" folder the dictionary reads.
    qputenv("TARVEX_PROGRAMDATA", FDir->path().toUtf8());
    QDir().mkpath(FDir->filePath(QStringLiteral("PC Tarvex File 3/languages")));
    WriteFile(QStringLiteral("PC Tarvex File 3/languages/english.txt"), "[Ok]  Okay\n");
    TAppManager manager;
    manager.SetData(adName, QStringLiteral("PC Tarvex File 3"));
    QCOMPARE(manager.Dictionary().Translate(QStringLiteral("Ok")), QStringLiteral("Okay"));
    QCOMPARE(manager.Dictionary().Languages(), QStringList { QStringLiteral("english") });
}

void TestFileDictionary::languageNameStaysInFolder()
{
    QDir().mkpath(FDir->filePath(QStringLiteral("languages")));
    WriteFile(QStringLiteral("outside.txt"), "[k]  outside\n");
    TFileDictionary dictionary;
    dictionary.SetDirectory(FDir->filePath(QStringLiteral("languages")));
    // A name leading out of the folder is refused, so Translate falls back to the key itself.
    dictionary.SetLanguage(QStringLiteral("../outside"));
    QCOMPARE(dictionary.Translate(QStringLiteral("k")), QStringLiteral("k"));
    // Creating a language with such a name fails and writes no file outside the folder.
    QVERIFY(!dictionary.CreateDefaultLanguage(QStringLiteral("../written")));
    QVERIFY(!QFile::exists(FDir->filePath(QStringLiteral("written.txt"))));
}

QTEST_GUILESS_MAIN(TestFileDictionary)
#include "tst_filedictionary.moc"
