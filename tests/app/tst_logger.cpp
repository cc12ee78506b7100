/*
 * Drives TLogger with an injected clock fixed at one moment and a temporary folder, so file names
 * and time stamps are predictable. The cases show that an active logger buffers items and writes
 * them in batches of three or on Save, that an inactive logger drops items, how activation and
 * deactivation add their own lines, how the daily file name is built, and what happens when the
 * file or folder cannot be made. FileLines reads the day's file as the logger names it under the
 * yyyyMMdd format.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "Logger.h"

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lineFormat();
    void writesOnEveryThirdItemAndOnSave();
    void inactiveLoggerRecordsNothing();
    void switchingOnWithTwoBufferedItemsWritesAtOnce();
    void deactivateLineWaitsForNextActivation();
    void dailyFileName();
    void unwritableFolderKeepsItemsBuffered();
    void directoryIsCreatedOrPreviousKept();

private:
    QStringList FileLines() const;

    QTemporaryDir *FDir = nullptr;
    TLogger *FLogger = nullptr;
    QDateTime FNow;
};

void TestLogger::init()
{
    FDir = new QTemporaryDir;
    // Every item is stamped 14:03:07.250, and the file name takes this day.
    FNow = QDateTime(QDate(2026, 12, 11), QTime(14, 3, 7, 250));
    FLogger = new TLogger;
    // The lambda reads FNow on each call, so a test moves the clock just by changing FNow.
    FLogger->SetClock([this] { return FNow; });
    // With this format the file is named as the date followed by _log.txt; without it a longer
    // name is used, as dailyFileName shows.
    FLogger->SetFileFormat(QStringLiteral("yyyyMMdd"));
    FLogger->SetDirectory(FDir->path());
}

void TestLogger::cleanup()
{
    delete FLogger;
    delete FDir;
}

QStringList TestLogger::FileLines() const
{
    // A missing file yields an empty list, meaning nothing has been written yet.
    QFile f(FDir->filePath(QStringLiteral("20261211_log.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Splitting on '\n' leaves an empty last entry after the final newline; removing empties
    // leaves only real lines.
    lines.removeAll(QString());
    return lines;
}

void TestLogger::lineFormat()
{
    // Time with milliseconds, kind name and text, joined by " | ".
    QCOMPARE(TLogItem(QStringLiteral("exit"), lkInfo, FNow).AsString(), QStringLiteral("14:03:07.250 | Info | exit"));
    QCOMPARE(TLogItem(QStringLiteral("x"), lkWarning, FNow).AsString(), QStringLiteral("14:03:07.250 | Warning | x"));
    QCOMPARE(TLogItem(QStringLiteral("y"), lkError, FNow).AsString(), QStringLiteral("14:03:07.250 | Error | y"));
}

// SetActive adds "start logger" as item 1, "two" is 2, and "three" makes 3, so all three are
// written and the buffer empties; "four" waits for Save.
void TestLogger::writesOnEveryThirdItemAndOnSave()
{
    FLogger->SetActive(true); // "start logger" is item 1
    QVERIFY(FileLines().isEmpty());
    FLogger->Info(QStringLiteral("two"));
    QVERIFY(FileLines().isEmpty());
    FLogger->Info(QStringLiteral("three"));
    QCOMPARE(FileLines().size(), 3);
    QCOMPARE(FLogger->Buffered(), 0);
    FLogger->Error(QStringLiteral("four"));
    QCOMPARE(FileLines().size(), 3);
    FLogger->Save();
    QCOMPARE(FileLines().last(), QStringLiteral("14:03:07.250 | Error | four"));
}

// Items logged while inactive are dropped, not buffered, so Save has nothing to write.
void TestLogger::inactiveLoggerRecordsNothing()
{
    for (int i = 0; i < 5; ++i)
        FLogger->Info(QStringLiteral("ignored"));
    FLogger->Save();
    QCOMPARE(FLogger->Buffered(), 0);
    QVERIFY(FileLines().isEmpty());
}

// "start logger", a and b make three and are written; c and d stay buffered as 2 until the
// deactivate line makes three again.
void TestLogger::switchingOnWithTwoBufferedItemsWritesAtOnce()
{
    FLogger->SetActive(true);
    FLogger->Info(QStringLiteral("a"));
    FLogger->Info(QStringLiteral("b")); // written together with "start logger"
    FLogger->Info(QStringLiteral("c"));
    FLogger->Info(QStringLiteral("d"));
    QCOMPARE(FLogger->Buffered(), 2);
    FLogger->SetActive(false); // "deactivate logger" makes three: written at once
    QCOMPARE(FileLines().last(), QStringLiteral("14:03:07.250 | Info | deactivate logger"));
    QCOMPARE(FLogger->Buffered(), 0);
}

// The deactivate line is buffered but not written while inactive; it goes out with the next batch
// after reactivation, ahead of the new "start logger".
void TestLogger::deactivateLineWaitsForNextActivation()
{
    FLogger->SetActive(true);
    FLogger->Save();
    FLogger->SetActive(false);
    QCOMPARE(FLogger->Buffered(), 1);
    QCOMPARE(FileLines().size(), 1);
    FLogger->SetActive(true);
    FLogger->Save();
    const QStringList lines = FileLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("deactivate logger")));
    QVERIFY(lines.at(2).endsWith(QStringLiteral("start logger")));
}

// Moving the clock one day changes the name at once; a logger with no format set gives a 12-digit
// name of date, hour and minute.
void TestLogger::dailyFileName()
{
    QCOMPARE(QFileInfo(FLogger->CurrentFileName()).fileName(), QStringLiteral("20261211_log.txt"));
    FNow = FNow.addDays(1);
    QCOMPARE(QFileInfo(FLogger->CurrentFileName()).fileName(), QStringLiteral("20261212_log.txt"));
    TLogger fresh;
    fresh.SetClock([this] { return FNow; });
    fresh.SetDirectory(FDir->path());
    QCOMPARE(QFileInfo(fresh.CurrentFileName()).fileName(), QStringLiteral("202612121403_log.txt"));
}

// "start logger", a and b reach three but the file cannot be opened, so all stay buffered; once
// the folder is gone, c makes four and all four are written.
void TestLogger::unwritableFolderKeepsItemsBuffered()
{
    // The log file name is taken by a folder: the file cannot be opened.
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("20261211_log.txt")));
    FLogger->SetActive(true);
    FLogger->Info(QStringLiteral("a"));
    FLogger->Info(QStringLiteral("b"));
    QCOMPARE(FLogger->Buffered(), 3);
    QVERIFY(QDir(FDir->path()).rmdir(QStringLiteral("20261211_log.txt")));
    FLogger->Info(QStringLiteral("c"));
    QCOMPARE(FLogger->Buffered(), 0);
    QCOMPARE(FileLines().size(), 4);
}

// SetDirectory creates every missing level; when creation fails, the previous directory stays in
// effect.
void TestLogger::directoryIsCreatedOrPreviousKept()
{
    const QString nested = FDir->filePath(QStringLiteral("a/b/c"));
    FLogger->SetDirectory(nested);
    QCOMPARE(FLogger->Directory(), nested);
    QVERIFY(QDir(nested).exists());
    // A path below a plain file cannot be created.
    QFile blocker(FDir->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FLogger->SetDirectory(FDir->filePath(QStringLiteral("file/sub")));
    QCOMPARE(FLogger->Directory(), nested);
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
