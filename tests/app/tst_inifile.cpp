/*
 * Runs the free INI functions and the TIniFile class against a file in a new temporary folder for
 * each test. init only names the file path, and cleanup deletes the folder together with the file.
 * WriteRaw lays down exact bytes that the INI code must then read, update or leave alone. The
 * cases cover defaults for a missing file, case-insensitive lookup, a parsed file noticing any
 * outside change, first-match rules for repeated sections and keys, flag and bool parsing, refusal
 * of names and values that would break the line format, Latin-1 input and writers on several
 * threads.
 */
#include <cstdio>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "IniFile.h"

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingFileGivesDefaults();
    void writeCreatesFileAndReadsBack();
    void sectionsAndKeysIgnoreCase();
    void handEditIsSeenByNextRead();
    void cachedKeyFollowsHandEdit_data();
    void cachedKeyFollowsHandEdit();
    void firstSectionAndKeyCount();
    void readBool_data();
    void readBool();
    void flagTextKeys_data();
    void flagTextKeys();
    void writeReplacesOnlyItsKey();
    void eraseSection();
    void unsafeNamesAndValuesAreRefused_data();
    void unsafeNamesAndValuesAreRefused();
    void latin1FileIsRead();
    void namesWithBlanksFindTheirEntry_data();
    void namesWithBlanksFindTheirEntry();
    void concurrentWritersLoseNothing();

private:
    QString WriteRaw(const QByteArray &content);

    // Owned by the test object and rebuilt for every slot; deleting it in cleanup removes the INI
    // file too, so no test sees another's data.
    QTemporaryDir *FDir = nullptr;
    QString FFile;
};

// Runs before each slot; nothing is created on disk, so every test starts with a missing file
// unless it writes one.
void TestIniFile::init()
{
    FDir = new QTemporaryDir;
    FFile = FDir->filePath(QStringLiteral("TarvexFile.ini"));
}

void TestIniFile::cleanup()
{
    delete FDir;
    FDir = nullptr;
}

// Bypasses the INI writer so a test controls line endings, blanks and bytes exactly; open and
// write results are not checked, and the QFile is closed and flushed when it leaves scope, before
// the caller reads.
QString TestIniFile::WriteRaw(const QByteArray &content)
{
    QFile f(FFile);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return FFile;
}

// Reads on a missing file must return the caller's defaults and must not create the file as a side
// effect, which the last check proves.
void TestIniFile::missingFileGivesDefaults()
{
    QCOMPARE(ReadIniString(FFile, "COM", "Timeout", "400"), QStringLiteral("400"));
    QCOMPARE(ReadIniBool(FFile, "NETWORK", "Connect", true), true);
    QVERIFY(!IniSectionExists(FFile, "DEBUG"));
    QVERIFY(!QFile::exists(FFile));
}

// WriteIniBool stores true as the text "1", seen through the string reader; the lowercase section
// name only matches because lookup ignores case.
void TestIniFile::writeCreatesFileAndReadsBack()
{
    QVERIFY(WriteIniString(FFile, "COM", "Port", "/dev/ttyUSB0"));
    QVERIFY(QFile::exists(FFile));
    QCOMPARE(ReadIniString(FFile, "COM", "Port", ""), QStringLiteral("/dev/ttyUSB0"));
    QVERIFY(WriteIniBool(FFile, "NETWORK", "Connect", true));
    QCOMPARE(ReadIniString(FFile, "NETWORK", "Connect", ""), QStringLiteral("1"));
    QVERIFY(IniSectionExists(FFile, "network"));
}

// A file written in one casing must be found and updated under any other casing.
void TestIniFile::sectionsAndKeysIgnoreCase()
{
    WriteRaw("[Administration]\r\nSoftware=8\r\n");
    QCOMPARE(ReadIniString(FFile, "ADMINISTRATION", "software", "0"), QStringLiteral("8"));
    QVERIFY(WriteIniString(FFile, "administration", "SOFTWARE", "3"));
    QCOMPARE(ReadIniString(FFile, "Administration", "Software", "0"), QStringLiteral("3"));
    QFile f(FFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Rewriting a key keeps one section and one key, not a case-variant twin.
    QCOMPARE(f.readAll().count("oftware"), 1);
}

// The first write makes the INI code hold a parsed copy; the raw rewrite then uses LF endings and
// blanks around '=' and after the value, so the read must both notice the change and trim to
// "300".
void TestIniFile::handEditIsSeenByNextRead()
{
    QVERIFY(WriteIniString(FFile, "COM", "Polling", "500"));
    WriteRaw("[COM]\nPolling = 300 \n");
    QCOMPARE(ReadIniString(FFile, "COM", "Polling", ""), QStringLiteral("300"));
}

// A key read before is kept parsed; every way a hand or a tool changes the
// file must still show at the next read.
enum TEdit
{
    // Size stays the same and only content and modification time change, and the time may land on
    // the same timestamp tick.
    EditInPlaceSameSize,
    // Size, content length and modification time all match the old file; only the file itself is
    // new.
    ReplaceSameSizeSameTime,
    // The size changes, so a size check alone would catch this one.
    ReplaceShorter,
    // The file is gone; the read must fall back to the default rather than the held value.
    Delete,
};

void TestIniFile::cachedKeyFollowsHandEdit_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("expected");
    QTest::newRow("edited in place, same size") << int(EditInPlaceSameSize) << QStringLiteral("300");
    QTest::newRow("replaced, same size and time") << int(ReplaceSameSizeSameTime) << QStringLiteral("300");
    QTest::newRow("replaced, shorter") << int(ReplaceShorter) << QStringLiteral("3");
    QTest::newRow("deleted") << int(Delete) << QStringLiteral("default");
}

void TestIniFile::cachedKeyFollowsHandEdit()
{
    QFETCH(int, edit);
    QFETCH(QString, expected);
    // Both reads below make the key parsed and held before the edit is made.
    WriteRaw("[COM]\r\nPolling=500\r\n");
    QCOMPARE(ReadIniString(FFile, "COM", "Polling", "default"), QStringLiteral("500"));
    QCOMPARE(ReadIniInteger(FFile, "COM", "Polling", 0), 500);

    // Taken before any edit so the replace case can put the same time onto the new file.
    const QDateTime modified = QFileInfo(FFile).lastModified();
    switch (edit) {
    case EditInPlaceSameSize: {
        QFile f(FFile);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // "[COM]\r\n" is 7 bytes and "Polling=" 8 more, so offset 15 is the '5' of 500; writing
        // '3' there gives "300" at the same size.
        QVERIFY(f.seek(15));
        QCOMPARE(f.write("3"), 1);
        break;
    }
    case ReplaceSameSizeSameTime: {
        const QString beside = FFile + QStringLiteral(".new");
        QFile f(beside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[COM]\r\nPolling=300\r\n");
        f.close();
        // setFileTime needs an open file; it is set after the content is written and closed, so
        // that write cannot move the time again.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        f.close();
        // POSIX rename replaces the target in one step; the next check proves the copied
        // modification time survived the rename.
        QVERIFY(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(FFile).constData()) == 0);
        QCOMPARE(QFileInfo(FFile).lastModified(), modified);
        break;
    }
    case ReplaceShorter:
        WriteRaw("[COM]\nPolling=3\n");
        break;
    case Delete:
        QVERIFY(QFile::remove(FFile));
        break;
    }
    QCOMPARE(ReadIniString(FFile, "COM", "Polling", "default"), expected);
}

// Polling=1 comes before any header and so belongs to no section; in the first [COM], Polling=2 is
// found before polling=3, and the later [com] is never searched.
void TestIniFile::firstSectionAndKeyCount()
{
    WriteRaw("Polling=1\n[COM]\nPolling=2\npolling=3\n[Other]\nPolling=4\n[com]\nPolling=5\nTimeout=6\n");
    QCOMPARE(ReadIniString(FFile, "COM", "Polling", ""), QStringLiteral("2"));
    QCOMPARE(ReadIniString(FFile, "Other", "POLLING", ""), QStringLiteral("4"));
    // A second section of the same name is not read, as before the index.
    QCOMPARE(ReadIniString(FFile, "COM", "Timeout", "none"), QStringLiteral("none"));
    // Keys come back with their file casing and case-variant duplicates kept, and only from the
    // first matching section, so Timeout is absent.
    QCOMPARE(ReadIniSectionKeys(FFile, "com"), QStringList({ "Polling", "polling" }));
}

// Any non-zero number reads as true, including -1; text that is not a number, and an empty value,
// give the default.
void TestIniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << QByteArray("1") << false << true;
    QTest::newRow("-1 from a check box") << QByteArray("-1") << false << true;
    QTest::newRow("0") << QByteArray("0") << true << false;
    QTest::newRow("not numeric gives default true") << QByteArray("yes") << true << true;
    QTest::newRow("not numeric gives default false") << QByteArray("yes") << false << false;
    QTest::newRow("empty gives default") << QByteArray("") << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    // The value is spliced into the line unchanged so empty and non-numeric texts reach the parser
    // as written.
    WriteRaw("[DEBUG]\r\nonStart=" + value + "\r\n");
    QCOMPARE(ReadIniBool(FFile, "DEBUG", "onStart", defaultValue), expected);
}

// Unlike ReadIniBool, a flag is off only when the key is missing or holds exactly "0"; any other
// text, even non-numeric, counts as on.
void TestIniFile::flagTextKeys_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing key is off") << QByteArray("[Administration]\r\n") << false;
    QTest::newRow("-1 is on") << QByteArray("[Administration]\r\nDelete=-1\r\n") << true;
    QTest::newRow("hand-edited 1 is on") << QByteArray("[Administration]\r\nDelete=1\r\n") << true;
    QTest::newRow("any other text is on") << QByteArray("[Administration]\r\nDelete=ja\r\n") << true;
    QTest::newRow("0 is off") << QByteArray("[Administration]\r\nDelete=0\r\n") << false;
}

void TestIniFile::flagTextKeys()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, expected);
    WriteRaw(content);
    // WriteFlag is callable on a const object, so the test can write through it.
    const TIniFile ini(FFile);
    QCOMPARE(ini.ReadFlag("Administration", "Delete"), expected);
    // In every row, writing true stores "-1", whatever form the file held before.
    QVERIFY(ini.WriteFlag("Administration", "Delete", true));
    QCOMPARE(ini.ReadString("Administration", "Delete"), QStringLiteral("-1"));
}

// The leading comment and the blank line between sections must survive, and a new key for [COM]
// must land inside [COM] even though a blank line and [ONLINE] follow it.
void TestIniFile::writeReplacesOnlyItsKey()
{
    WriteRaw("; installed by setup\r\n[COM]\r\nPort=COM1\r\nBaudrate=9600\r\n\r\n[ONLINE]\r\n1=0\r\n");
    QVERIFY(WriteIniString(FFile, "COM", "Baudrate", "38400"));
    QVERIFY(WriteIniString(FFile, "COM", "Timeout", "400"));
    QCOMPARE(ReadIniString(FFile, "COM", "Port", ""), QStringLiteral("COM1"));
    QCOMPARE(ReadIniString(FFile, "COM", "Baudrate", ""), QStringLiteral("38400"));
    QCOMPARE(ReadIniString(FFile, "COM", "Timeout", ""), QStringLiteral("400"));
    QCOMPARE(ReadIniString(FFile, "ONLINE", "1", ""), QStringLiteral("0"));
    // The new key belongs to [COM], not to the section after it.
    QCOMPARE(ReadIniString(FFile, "ONLINE", "Timeout", "none"), QStringLiteral("none"));
    QFile f(FFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("; installed by setup\r\n"));
}

// Erasing matches the section name ignoring case and keeps the following section; on a missing
// file it still reports success.
void TestIniFile::eraseSection()
{
    WriteRaw("[ONLINE]\r\n1=0\r\n2=3\r\n[COM]\r\nPort=COM2\r\n");
    QVERIFY(EraseIniSection(FFile, "online"));
    QVERIFY(!IniSectionExists(FFile, "ONLINE"));
    QCOMPARE(ReadIniString(FFile, "ONLINE", "2", "9"), QStringLiteral("9"));
    QCOMPARE(ReadIniString(FFile, "COM", "Port", ""), QStringLiteral("COM2"));
    QVERIFY(EraseIniSection(FDir->filePath("missing.ini"), "X"));
}

// Each row, if written, would add a section or key of its own or have no section: the bracketed
// section would yield "[00012345]" then a line "[COM]", so Date=x would fall under [COM]; the key
// " ;Date" trims to ";Date", a comment line.
void TestIniFile::unsafeNamesAndValuesAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("bracket in section") << "00012345]\r\n[COM"
                                        << "Date"
                                        << "x";
    QTest::newRow("equals in key") << "ORDER"
                                   << "a=b"
                                   << "x";
    QTest::newRow("line break in key") << "ORDER"
                                       << "a\nb"
                                       << "x";
    QTest::newRow("line break in value") << "ORDER"
                                         << "Date"
                                         << "x\r\n[COM]\r\nPort=evil";
    QTest::newRow("empty section") << ""
                                   << "Date"
                                   << "x";
    QTest::newRow("key read as a comment") << "ORDER"
                                           << " ;Date"
                                           << "x";
}

// After the refused write the file must read as before: COM still holds only Port=COM1, so no
// injected line reached it.
void TestIniFile::unsafeNamesAndValuesAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    WriteRaw("[COM]\r\nPort=COM1\r\n");
    QVERIFY(!WriteIniString(FFile, section, key, value));
    QCOMPARE(ReadIniString(FFile, "COM", "Port", ""), QStringLiteral("COM1"));
    QCOMPARE(ReadIniSectionKeys(FFile, "COM"), QStringList { QStringLiteral("Port") });
}

// The blanks include a tab; trimmed, both names become COM and Port and so match the existing
// entry.
void TestIniFile::namesWithBlanksFindTheirEntry_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "COM"
                           << "Port";
    QTest::newRow("blanks around the key") << "COM"
                                           << " Port ";
    QTest::newRow("blanks around the section") << "\tCOM "
                                               << "Port";
}

// Names are stored trimmed; asking with the same blanks must find the entry
// again, and writing it twice must not add a second line.
void TestIniFile::namesWithBlanksFindTheirEntry()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    WriteRaw("[COM]\r\nPort=COM1\r\n");
    QVERIFY(WriteIniString(FFile, section, key, "COM2"));
    QVERIFY(WriteIniString(FFile, section, key, "COM3"));
    QCOMPARE(ReadIniString(FFile, section, key, ""), QStringLiteral("COM3"));
    QCOMPARE(ReadIniString(FFile, "COM", "Port", ""), QStringLiteral("COM3"));
    QCOMPARE(ReadIniSectionKeys(FFile, section), QStringList { QStringLiteral("Port") });
    // Erase trims the section name too, so the original [COM] is removed.
    QVERIFY(EraseIniSection(FFile, section));
    QVERIFY(!IniSectionExists(FFile, "COM"));
}

// \xf6 is a single byte above 0x7F that is not valid UTF-8, read as Latin-1; writing another
// non-ASCII value must leave the earlier Latin-1 text readable.
void TestIniFile::latin1FileIsRead()
{
    WriteRaw("[INDEX]\r\n10=L\xf6schen\r\n");
    QCOMPARE(ReadIniString(FFile, "INDEX", "10", ""), QStringLiteral("Löschen"));
    QVERIFY(WriteIniString(FFile, "INDEX", "20", "Übertragen"));
    QCOMPARE(ReadIniString(FFile, "INDEX", "10", ""), QStringLiteral("Löschen"));
    QCOMPARE(ReadIniString(FFile, "INDEX", "20", ""), QStringLiteral("Übertragen"));
}

void TestIniFile::concurrentWritersLoseNothing()
{
    // Connector workers and the main thread write the same hand-off files; a
    // lost update would lose an order's section.
    constexpr int WRITERS = 4;
    // Four threads with 25 keys each, every thread in its own section W0 to W3: 100 writes to one
    // file, all of which must be present at the end.
    constexpr int KEYS = 25;
    QList<QThread *> threads;
    for (int w = 0; w < WRITERS; ++w) {
        // Threads are created unstarted and started together below, so their writes overlap.
        threads.append(QThread::create([this, w] {
            for (int k = 0; k < KEYS; ++k)
                WriteIniString(FFile, QStringLiteral("W%1").arg(w), QStringLiteral("K%1").arg(k), QString::number(k));
        }));
    }
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        // Up to 60 s per thread bounds a hang; each thread is deleted only after it has finished.
        QVERIFY(t->wait(60000));
        delete t;
    }
    // Each section must hold exactly 25 keys; a write whose read-modify-write was overtaken by
    // another thread would leave fewer.
    for (int w = 0; w < WRITERS; ++w)
        QCOMPARE(ReadIniSectionKeys(FFile, QStringLiteral("W%1").arg(w)).size(), KEYS);
}

// Runs the slots under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
