/*
 * Checks the language-text lookup in three ways: the mapping from language number to file name
 * with its English fallback, reading small INI files written into a temporary folder, and the
 * speech files found under the source directory named by an environment variable. The temporary
 * files put captions under [INDEX], read through LanguageText, and longer texts under [MESSAGES],
 * read through LanguageMessage. Both are looked up by folder, language name and number. Every
 * folder passed in carries a trailing slash.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "FileWrite.h"
#include "LanguageText.h"

// The language files as installed: every text and question looked up by
// number exists in each of them, and a missing text reads "Error".
class TestLanguageText : public QObject
{
    Q_OBJECT

private slots:
    void fileNameOfNumber_data();
    void fileNameOfNumber();
    void missingTextAndFileGiveError();
    void latin1FileIsRead();
    void overlongTextIsCutAndReportedOnce();
    void shippedFilesHoldCodeNumbers_data();
    void shippedFilesHoldCodeNumbers();
    void shippedFilesHoldSameKeys();

private:
    // Returns the speech folder with a trailing slash; with the environment variable unset the
    // path becomes "/data/speech/", and the shipped-file tests then fail on missing files.
    static QString SpeechFolder();
};

QString TestLanguageText::SpeechFolder()
{
    return qEnvironmentVariable("TARVEX_SOURCE_DIR") + QStringLiteral("/data/speech/");
}

void TestLanguageText::fileNameOfNumber_data()
{
    // Numbers 0 to 3 map to their own file names; anything outside that range, above or below,
    // falls back to english, not to german at 0.
    QTest::addColumn<int>("sprache");
    QTest::addColumn<QString>("file");
    QTest::newRow("german") << 0 << "german";
    QTest::newRow("english") << 1 << "english";
    QTest::newRow("custom") << 2 << "custom";
    QTest::newRow("spanish") << 3 << "spanish";
    QTest::newRow("above range") << 4 << "english";
    QTest::newRow("negative") << -1 << "english";
}

void TestLanguageText::fileNameOfNumber()
{
    QFETCH(int, sprache);
    QFETCH(QString, file);
    QCOMPARE(LanguageFileName(sprache), file);
}

void TestLanguageText::missingTextAndFileGiveError()
{
    // Only custom.ini exists and holds one caption, so 1010 is a missing key, message 100 has no
    // [MESSAGES] section and german has no file at all; each of the three cases gives the same
    // "Error" text.
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("custom.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[INDEX]\n1020=Store\n");
    f.close();
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(LanguageText(folder, QStringLiteral("custom"), 1020), QStringLiteral("Store"));
    QCOMPARE(LanguageText(folder, QStringLiteral("custom"), 1010), QStringLiteral("Error"));
    QCOMPARE(LanguageMessage(folder, QStringLiteral("custom"), 100), QStringLiteral("Error"));
    QCOMPARE(LanguageText(folder, QStringLiteral("german"), 1020), QStringLiteral("Error"));
}

// 64 KB in the heading text of the Transact tab: cut to a caption's length,
// reported once (error.ini and the log, through the file report).
void TestLanguageText::overlongTextIsCutAndReportedOnce()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("custom.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Caption 5000 is 65536 bytes and message 100 is 2000 bytes, both at least MAX_LANGUAGE_TEXT
    // long as the size checks require; caption 5010 follows the long line to show the cut does not
    // swallow the next entry.
    f.write("[INDEX]\n5000=" + QByteArray(65536, 'W') + "\n5010=ok\n[MESSAGES]\n100=" + QByteArray(2000, 'Q') + "\n");
    f.close();
    QStringList reports;
    // Reports go into the local list while the test runs; the previous handler is kept and put
    // back below, so later tests report as before.
    const TFileErrorReport previous = SetFileErrorReport([&reports](const QString &m) { reports.append(m); });
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(LanguageText(folder, QStringLiteral("custom"), 5000), QString(MAX_LANGUAGE_TEXT, QLatin1Char('W')));
    // Key 5000 is read twice here, yet it must be reported only once (see the count below).
    QCOMPARE(LanguageText(folder, QStringLiteral("custom"), 5000).size(), MAX_LANGUAGE_TEXT);
    QCOMPARE(LanguageText(folder, QStringLiteral("custom"), 5010), QStringLiteral("ok"));
    QCOMPARE(LanguageMessage(folder, QStringLiteral("custom"), 100).size(), MAX_LANGUAGE_TEXT);
    SetFileErrorReport(previous);
    // Two reports in all: one for caption 5000 despite the two reads, and one for message 100; the
    // first names the key and the original length 65536.
    QCOMPARE(reports.size(), 2);
    QVERIFY2(reports.first().contains(QStringLiteral("5000")) && reports.first().contains(QStringLiteral("65536")),
        qPrintable(reports.first()));
}

void TestLanguageText::latin1FileIsRead()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("german.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The byte \xf6 on its own is not valid UTF-8, so the expected umlaut only comes out if such a
    // file is read as Latin-1.
    f.write("[INDEX]\n1020=L\xf6schen\n");
    f.close();
    QCOMPARE(LanguageText(dir.path() + QLatin1Char('/'), QStringLiteral("german"), 1020), QString::fromUtf8("Löschen"));
}

void TestLanguageText::shippedFilesHoldCodeNumbers_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : { "german", "english", "spanish", "custom" })
        QTest::newRow(language) << QString::fromLatin1(language);
}

void TestLanguageText::shippedFilesHoldCodeNumbers()
{
    QFETCH(QString, language);
    // Each number must give a non-empty text other than "Error", since an empty value would also
    // leave a blank caption without any error text.
    const QList<int> numbers { 1010, 1020, 1030, 1040, 1060, 1070, 4030, 4040, 4050, 4060, 4070, 4080, 4090, 5060, 5070,
        5080, 5090, 5100, 5110, 5120, 5130, 5140, 5160, 6260, 6560, 6570, 6590, 6690, 6700, 6702, 6705, 6706, 6707,
        6708, 6709, 7200, 8160, 8170, 8180, 8190, 8200, 8210, 9040, 9060, 9070 };
    for (int number : numbers) {
        const QString text = LanguageText(SpeechFolder(), language, number);
        QVERIFY2(text != QStringLiteral("Error") && !text.isEmpty(), qPrintable(QString::number(number)));
    }
    // The messages are only checked against "Error", so an empty message still passes.
    for (int number : { 100, 110, 120 })
        QVERIFY2(LanguageMessage(SpeechFolder(), language, number) != QStringLiteral("Error"),
            qPrintable(QString::number(number)));
}

void TestLanguageText::shippedFilesHoldSameKeys()
{
    // The custom file starts as a copy of English; every file carries the same
    // numbers so that no caption falls back to "Error" in one language only.
    auto keys = [](const QString &language) {
        QFile f(SpeechFolder() + language + QStringLiteral(".ini"));
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        QStringList result;
        // Every line with '=' after at least one character counts, whatever its section; headers
        // and lines without '=' drop out, and a key repeated in two sections is listed twice.
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                result.append(QString::fromUtf8(line.left(eq)));
        }
        // Sorting makes the order of lines irrelevant, while duplicates stay, so the counts must
        // match as well.
        result.sort();
        return result;
    };
    const QStringList german = keys(QStringLiteral("german"));
    // More than 50 keys guards against all four lists being empty, which would make the equality
    // checks pass trivially.
    QVERIFY(german.size() > 50);
    QCOMPARE(keys(QStringLiteral("english")), german);
    QCOMPARE(keys(QStringLiteral("spanish")), german);
    QCOMPARE(keys(QStringLiteral("custom")), german);
}

QTEST_GUILESS_MAIN(TestLanguageText)
#include "tst_languagetext.moc"
