// A full disk must never turn a saved file into a short or empty one. Every
// whole-file save of the program, failing at each step of the write, keeps
// the old file, says so in error.ini and the log, and tells its caller; an
// append that fails leaves no half line behind. One test does the same on a
// real full file system (a small tmpfs, where the machine lets us mount one).
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "ExchangeFixture.h"
#include "ExportFileWriter.h"
#include "FileDictionary.h"
#include "FileFaults.h"
#include "FileLines.h"
#include "IniFile.h"
#include "OrderList.h"
#include "UnitRegistry.h"
#include "WlanConfig.h"

namespace {

// A save of one kind of file: prepares its engine, writes the file, and
// returns what the program's own call returned.
struct TSave
{
    // Also the name that the injected faults are keyed on, so a fault only hits the save of this
    // one file.
    QString FileName;
    // Written before each run; after a faulted save the file must still equal these bytes exactly,
    // and after a clean save it must differ from them.
    QByteArray Original;
    // Calls the program's own save routine for this kind of file at path and passes back its
    // return value unchanged; the test then compares that value with what happened on disk.
    std::function<bool(TExchangeFixture &fixture, const QString &path)> Run;
};

// The list is rebuilt on every call, and rows carry only an index into it, so the order here must
// stay the same between the _data function and the test.
QList<TSave> Saves()
{
    return {
        { QStringLiteral("TarvexFile.ini"), "[COM]\r\nPort=COM1\r\nBaudrate=19200\r\n",
            [](TExchangeFixture &, const QString &path) {
                // COM1 becomes COM7, so a save that succeeds always leaves bytes that differ from
                // Original.
                return WriteIniString(path, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM7"));
            } },
        { QStringLiteral("settings.txt"), "Logger.Active|2|-1\r\n",
            [](TExchangeFixture &fixture, const QString &path) {
                TSettings settings(path);
                RegisterApplicationSettings(settings, fixture.Paths());
                return settings.Save(path);
            } },
        { QStringLiteral("Ordernumber.txt"), "010000000000047110001410005000\r\n",
            [](TExchangeFixture &, const QString &path) {
                TOrderList orders;
                // The registry below starts empty, not loaded, so whatever it saves holds only the
                // new entry and cannot match Original.
                orders.MergeLine(QStringLiteral("010000   100909880001410005000"), QStringLiteral("0000"));
                return orders.SaveToFile(path);
            } },
        { QStringLiteral("Mobidos.stm"), "7002525\tMobidos\t1\t011\t8696\t10.0.0.7\t17\t01.01.26 10:00:00\r\n",
            [](TExchangeFixture &, const QString &path) {
                TUnitRegistry registry;
                registry.Append(QStringLiteral("7002526"), 3, {}, {}, {}, {});
                return registry.SaveToFile(path);
            } },
        { QString::fromLatin1(WLAN_FILE_NAME), "scrambled\r\n",
            [](TExchangeFixture &, const QString &path) {
                // Only the folder is passed; the routine picks the file name itself, which is why
                // FileName uses WLAN_FILE_NAME.
                return WriteWlanFile(QFileInfo(path).absolutePath(), TWlanConfig(), DEFAULT_WLAN_KEY, nullptr);
            } },
        { QStringLiteral("english.txt"), "[Save]  Save\n",
            [](TExchangeFixture &, const QString &path) {
                TFileDictionary dictionary;
                dictionary.SetDirectory(QFileInfo(path).absolutePath());
                dictionary.SetDefaultTranslation(QStringLiteral("Save"), QStringLiteral("Store"));
                return dictionary.CreateDefaultLanguage(QStringLiteral("english"));
            } },
        { QStringLiteral("record.xml"), "<old/>",
            [](TExchangeFixture &fixture, const QString &path) {
                // The final argument is passed as true in this case.
                return TExportFileWriter(fixture.Context()).WriteDocument(path, "<record/>", true);
            } },
    };
}

QByteArray ReadAll(const QString &path) { return TExchangeFixture::ReadAll(path); }

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wholeFileKeepsItsOldContent_data();
    void wholeFileKeepsItsOldContent();
    void failedAppendLeavesNoHalfLine_data();
    void failedAppendLeavesNoHalfLine();
    void logKeepsItsLinesUntilTheDiskHasRoom();
    void realFullFileSystem();

private:
    // The folder where these saves write their files.
    QString Folder() const { return FFixture->Paths().DirUserData; }
    QStringList ErrorLines() const;

    std::unique_ptr<TExchangeFixture> FFixture;
};

void TestFullDisk::init() { FFixture = std::make_unique<TExchangeFixture>(); }

void TestFullDisk::cleanup()
{
    // Clears any fault that is still set, so a test that stops early cannot make the files of the
    // next test fail.
    SetFileFault({});
    FFixture.reset();
}

QStringList TestFullDisk::ErrorLines() const
{
    // Each key in the EXCEPTION section of error.ini holds one reported error, and ErrorLines
    // returns their values in key order.
    const QString file = FFixture->Paths().ErrorIniFile();
    QStringList lines;
    for (const QString &key : ReadIniSectionKeys(file, QStringLiteral("EXCEPTION")))
        lines.append(ReadIniString(file, QStringLiteral("EXCEPTION"), key, {}));
    return lines;
}

void TestFullDisk::wholeFileKeepsItsOldContent_data()
{
    // Each row is a save index plus a step, where -1 means no fault. Seven saves times one clean
    // row and five fault rows gives 42 rows, for example "settings.txt, sync fails" with save 1
    // and step fsSync.
    QTest::addColumn<int>("save");
    QTest::addColumn<int>("step");
    const QList<TSave> saves = Saves();
    // fsCommit is labelled "rename" because it is the final step, in which the written copy
    // replaces the file.
    const QList<QPair<TFileStep, const char *>> steps { { fsOpen, "open" }, { fsWrite, "write" }, { fsFlush, "flush" },
        { fsSync, "sync" }, { fsCommit, "rename" } };
    for (int i = 0; i < saves.size(); ++i) {
        QTest::addRow("%s, saved", qPrintable(saves.at(i).FileName)) << i << -1;
        for (const auto &[step, name] : steps)
            QTest::addRow("%s, %s fails", qPrintable(saves.at(i).FileName), name) << i << int(step);
    }
}

void TestFullDisk::wholeFileKeepsItsOldContent()
{
    QFETCH(int, save);
    QFETCH(int, step);
    const TSave kind = Saves().at(save);
    const QString path = Folder() + kind.FileName;
    TExchangeFixture::WriteAll(path, kind.Original);
    // The listing is taken after Original is written, so any temporary copy the save leaves behind
    // shows up as an extra name.
    const QStringList before = QDir(Folder()).entryList(QDir::Files);

    std::optional<TFileFaults> faults;
    if (step >= 0)
        faults.emplace(kind.FileName, TFileStep(step));
    const bool saved = kind.Run(*FFixture, path);
    // Read before reset() ends the injection. A count above zero proves that the save really went
    // through the faulted step, and did not pass because it skipped it.
    const bool faulted = faults && faults->Faults() > 0;
    faults.reset();

    if (step < 0) {
        QVERIFY(saved);
        // This shows that the routine wrote new content and did not just return true.
        QVERIFY(ReadAll(path) != kind.Original);
        QVERIFY(ErrorLines().isEmpty());
        return;
    }
    QVERIFY(faulted);
    QVERIFY(!saved);
    QCOMPARE(ReadAll(path), kind.Original);
    // No half-written copy is left beside it either.
    QStringList after = QDir(Folder()).entryList(QDir::Files);
    // error.ini is the one file the failure may add to the folder, because the error is recorded
    // there.
    after.removeOne(QStringLiteral("error.ini"));
    QCOMPARE(after, before);
    const QStringList errors = ErrorLines();
    // Exactly one line: each failed save is reported once.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(path) && errors.first().contains(QStringLiteral("No space left on device")),
        qPrintable(errors.first()));
    QVERIFY(FFixture->LogText().contains(QStringLiteral("File not saved, the previous one is kept: ") + path));
}

void TestFullDisk::failedAppendLeavesNoHalfLine_data()
{
    // Open is not faulted for appends. Close is faulted here, in place of the rename step of the
    // whole-file saves.
    QTest::addColumn<int>("step");
    QTest::newRow("write") << int(fsWrite);
    QTest::newRow("flush") << int(fsFlush);
    QTest::newRow("sync") << int(fsSync);
    QTest::newRow("close") << int(fsClose);
}

// The data file the DMS reads: a failed append returns false and leaves the
// file as it was, so the lines can simply be written again later.
void TestFullDisk::failedAppendLeavesNoHalfLine()
{
    QFETCH(int, step);
    const QString path = FFixture->Exchange() + QStringLiteral("Transact.txt");
    const QByteArray old = "first record\r\n";
    TExchangeFixture::WriteAll(path, old);
    // The first line is long, so that a short write would cut it in the middle and leave a visible
    // half line.
    const QStringList lines { QStringLiteral("second record, long enough to be cut in two"),
        QStringLiteral("third record") };
    QString error;
    {
        TFileFaults faults(QStringLiteral("Transact.txt"), TFileStep(step));
        QVERIFY(!AppendLinesToFile(path, lines, &error));
        // One call meets exactly one fault, because it stops at the first failing step.
        QCOMPARE(faults.Faults(), 1);
    }
    QCOMPARE(error, QStringLiteral("No space left on device"));
    QCOMPARE(ReadAll(path), old);
    QVERIFY(AppendLinesToFile(path, lines, &error));
    // The retry appends to the untouched file, so the result is the old line, then both lines
    // joined with CRLF, then a final CRLF.
    QCOMPARE(ReadAll(path), old + lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}

void TestFullDisk::logKeepsItsLinesUntilTheDiskHasRoom()
{
    TLogger logger;
    QTemporaryDir dir;
    logger.SetDirectory(dir.path());
    logger.SetFileFormat(QStringLiteral("yyyyMMdd"));
    logger.SetActive(true);
    {
        TFileFaults faults(QStringLiteral("_log.txt"), fsWrite);
        for (int i = 0; i < 10; ++i)
            logger.Info(QStringLiteral("line %1").arg(i));
        QVERIFY(faults.Faults() > 0);
        // While writes fail, the lines stay in memory. The same count of 11 shows up later as 11
        // newlines in the file.
        QCOMPARE(logger.Buffered(), 11);
    }
    // Either the file was never created, or nothing of the failed writes reached it.
    QVERIFY(!QFile::exists(logger.CurrentFileName()) || QFileInfo(logger.CurrentFileName()).size() == 0);
    // The fault is gone by now, so Save writes out every buffered line and empties the buffer.
    logger.Save();
    QCOMPARE(logger.Buffered(), 0);
    const QByteArray text = ReadAll(logger.CurrentFileName());
    QCOMPARE(text.count('\n'), 11);
    QVERIFY(text.contains("line 9"));
}

// The same on a real file system that is full: 256 kB of tmpfs, filled up.
void TestFullDisk::realFullFileSystem()
{
    // Only root may call mount, so without root the test is skipped, not failed.
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs needs root");
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("this machine does not let the test mount a tmpfs");
    // The scope guard unmounts on every exit, including failed checks; MNT_DETACH lets the unmount
    // happen even while files are still open.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
    const QString ini = mountPoint + QStringLiteral("/TarvexFile.ini");
    const QString settingsFile = mountPoint + QStringLiteral("/settings.txt");
    const QString units = mountPoint + QStringLiteral("/Mobidos.stm");
    const QString data = mountPoint + QStringLiteral("/Transact.txt");
    const QByteArray iniText = "[Administration]\r\nSoftware=3\r\n[COM]\r\nPort=COM1\r\n[NETWORK]\r\nUDP=64936\r\n";
    const QByteArray settingsText = "Logger.Active|2|-1\r\n";
    const QByteArray unitsText = "7002525\tMobidos\t1\t011\t8696\t10.0.0.7\t17\t01.01.26 10:00:00\r\n";
    TExchangeFixture::WriteAll(ini, iniText);
    TExchangeFixture::WriteAll(settingsFile, settingsText);
    TExchangeFixture::WriteAll(units, unitsText);
    TExchangeFixture::WriteAll(data, "first\r\n");
    {
        QFile filler(mountPoint + QStringLiteral("/filler"));
        // Unbuffered makes each 4096-byte block go straight to the file system. The loop ends at
        // the first short write, or after 1000 blocks, which is about 4 MB and well over the 256
        // kB.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 1000 && filler.write(block) == block.size(); ++i) { }
    }

    // What Qt alone does here (recorded, not relied on): a small QSaveFile
    // write is buffered, the flush inside commit() fails, and commit() still
    // renames the empty file over the original.
    {
        const QString probe = mountPoint + QStringLiteral("/probe");
        TExchangeFixture::WriteAll(probe, "old");
        // This only prints what happens; nothing is checked, whatever the Qt version does.
        QSaveFile qt(probe);
        QVERIFY(qt.open(QIODevice::WriteOnly));
        qt.write("new content");
        const bool committed = qt.commit();
        qInfo("QSaveFile on the full disk: commit() %s, the file has %lld bytes", committed ? "true" : "false",
            QFileInfo(probe).size());
    }

    QVERIFY(!WriteIniString(ini, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("COM7")));
    TSettings settings(settingsFile);
    RegisterApplicationSettings(settings, FFixture->Paths());
    // Loading only reads, so it still works on the full disk; only the Save that follows needs
    // room.
    QVERIFY(settings.Load(settingsFile));
    QVERIFY(!settings.Save(settingsFile));
    TUnitRegistry registry;
    QVERIFY(registry.LoadFromFile(units));
    registry.Append(QStringLiteral("7002526"), 3, {}, {}, {}, {});
    QVERIFY(!registry.SaveToFile(units));
    // More than the page the file already has: the disk has to give room.
    QVERIFY(!AppendLinesToFile(data, QStringList(8, QString(1000, QLatin1Char('s')))));

    // Every original must be intact byte for byte after its failed save.
    QCOMPARE(ReadAll(ini), iniText);
    QCOMPARE(ReadAll(settingsFile), settingsText);
    QCOMPARE(ReadAll(units), unitsText);
    // Eight lines of 1000 characters plus CRLF, about 8 kB in all, were refused without leaving a
    // single byte.
    QCOMPARE(ReadAll(data), QByteArray("first\r\n"));
}

// Runs the tests without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_FullDisk.moc"
