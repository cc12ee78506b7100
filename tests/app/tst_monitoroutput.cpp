/*
 * Checks TMonitorOutput's line lists and debug matrix signal, TProtocolLog's files and TErrorSink,
 * all driven by one clock fixed at a moment with 7 milliseconds, so every time stamp in the
 * expected text is known. Each test gets a new output, a logger with a daily yyyyMMdd file in a
 * new temporary folder, and that folder. TProtocolLog and TErrorSink hold references to the logger
 * and output; they are locals in each test and are gone before cleanup deletes what they refer to.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ErrorSink.h"
#include "IniFile.h"
#include "LineListModel.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "ProtocolLog.h"

// The window's output operations and the files beside them: monitor lists,
// the serial protocol files and the error sink.
class TestMonitorOutput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void networkListIsEmptiedBeyondLimit();
    void networkLineWithSeparators();
    void monitorLineFormatAndLimit();
    void matrixIsPrintedOnlyInDebugMode();
    void protocolFilesFollowTheirFlags();
    void protocolFolderWithoutSeparator();
    void errorSinkWritesIniAndLog();

private:
    QTemporaryDir *FDir = nullptr;
    TMonitorOutput *FOutput = nullptr;
    TLogger *FLogger = nullptr;
    QDateTime FNow;
};

void TestMonitorOutput::init()
{
    FDir = new QTemporaryDir;
    // The 7 ms show up as ":007" in network and debug lines and are dropped in status lines.
    FNow = QDateTime(QDate(2026, 12, 11), QTime(9, 5, 1, 7));
    FOutput = new TMonitorOutput;
    FOutput->SetClock([this] { return FNow; });
    FLogger = new TLogger;
    FLogger->SetClock([this] { return FNow; });
    FLogger->SetDirectory(FDir->path());
    FLogger->SetFileFormat(QStringLiteral("yyyyMMdd"));
}

void TestMonitorOutput::cleanup()
{
    delete FOutput;
    delete FLogger;
    delete FDir;
}

void TestMonitorOutput::networkListIsEmptiedBeyondLimit()
{
    // The list holds 2001 lines; the next add finds it over its limit and empties it first,
    // leaving one line.
    for (int i = 0; i < 2001; ++i)
        FOutput->NetworkDebug(QStringLiteral("x"));
    QCOMPARE(FOutput->NetworkModel()->Count(), 2001);
    FOutput->NetworkDebug(QStringLiteral("after"));
    // Network lines read hh:mm:ss:zzz, then " # ", then the text.
    QCOMPARE(FOutput->NetworkModel()->Lines(), QStringList { QStringLiteral("09:05:01:007 # after") });
}

void TestMonitorOutput::networkLineWithSeparators()
{
    // With both flags set, the text is followed by an empty line and a line of 174 dashes.
    FOutput->NetworkDebug(QStringLiteral("packet"), true, true);
    const QStringList lines = FOutput->NetworkModel()->Lines();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.at(2), QString(174, QLatin1Char('-')));
}

void TestMonitorOutput::monitorLineFormatAndLimit()
{
    // Same limit as the network list; status lines carry the time without milliseconds.
    for (int i = 0; i < 2001; ++i)
        FOutput->MonitorStatusAusgabe(QStringLiteral("status"));
    FOutput->MonitorStatusAusgabe(QStringLiteral("ADR [A][1] = ok"));
    QCOMPARE(FOutput->StatusModel()->Lines(), QStringList { QStringLiteral("09:05:01 # ADR [A][1] = ok") });
}

void TestMonitorOutput::matrixIsPrintedOnlyInDebugMode()
{
    // MatrixPrinted carries the rows as a string list in its first argument; the spy counts
    // emissions.
    QSignalSpy spy(FOutput, &TMonitorOutput::MatrixPrinted);
    // Value-initialised, so every cell starts at 0 and only two corners are set.
    TMatrixRows matrix {};
    matrix[0][0] = 1;
    matrix[9][9] = 6;
    FOutput->PrintTMatrix(matrix);
    QCOMPARE(spy.count(), 0);
    FOutput->SetDebugMode(true);
    FOutput->PrintTMatrix(matrix);
    QCOMPARE(spy.count(), 1);
    const QStringList lines = spy.at(0).at(0).toStringList();
    QCOMPARE(lines.size(), 10);
    // The row label is 1-based and two digits wide, and each cell is followed by a blank, the last
    // one included.
    QCOMPARE(lines.first(), QStringLiteral("01:1 0 0 0 0 0 0 0 0 0 "));
    QCOMPARE(lines.last(), QStringLiteral("10:0 0 0 0 0 0 0 0 0 6 "));
}

void TestMonitorOutput::protocolFilesFollowTheirFlags()
{
    // Both flags start off, so nothing is written and no debug line appears.
    TProtocolLog protocol(*FLogger, *FOutput);
    protocol.SetClock([this] { return FNow; });
    protocol.SetFolder(FDir->path() + QLatin1Char('/'));
    protocol.WriteTelegramLog(QStringLiteral("off"));
    protocol.WriteDebugLog(QStringLiteral("off"));
    QVERIFY(!QFile::exists(protocol.TelegramLogFile()));
    QVERIFY(!QFile::exists(protocol.FullLogFile()));
    QCOMPARE(FOutput->DebugModel()->Count(), 0);

    protocol.SetSaveLog(true);
    protocol.SetSaveLogAll(true);
    FOutput->SetDebugMode(true);
    // The telegram text loses its trailing blank in its file; the debug text keeps its leading
    // blanks in the full log but is trimmed on both sides in the debug list.
    protocol.WriteTelegramLog(QStringLiteral(">AT<45 "));
    protocol.WriteDebugLog(QStringLiteral("  trace  "));
    // The telegram file name is "log-", the date as yyyy-MM-dd, then ".txt", inside the folder.
    QCOMPARE(QFileInfo(protocol.TelegramLogFile()).fileName(), QStringLiteral("log-2026-12-11.txt"));
    QFile telegrams(protocol.TelegramLogFile());
    QVERIFY(telegrams.open(QIODevice::ReadOnly));
    QCOMPARE(telegrams.readAll(), QByteArray("11.12.2026 - 09:05:01  #  >AT<45\n"));
    QFile full(protocol.FullLogFile());
    QVERIFY(full.open(QIODevice::ReadOnly));
    QCOMPARE(full.readAll(), QByteArray("11.12.2026 - 09:05:01  #    trace\n"));
    QCOMPARE(FOutput->DebugModel()->Lines(), QStringList { QStringLiteral("09:05:01:007 # trace") });
}

void TestMonitorOutput::protocolFolderWithoutSeparator()
{
    TProtocolLog protocol(*FLogger, *FOutput);
    protocol.SetClock([this] { return FNow; });
    // A folder given without a trailing slash still gets one before the file name.
    protocol.SetFolder(FDir->filePath(QStringLiteral("log")));
    QCOMPARE(protocol.TelegramLogFile(), FDir->filePath(QStringLiteral("log/log-2026-12-11.txt")));
}

void TestMonitorOutput::errorSinkWritesIniAndLog()
{
    const QString errorIni = FDir->filePath(QStringLiteral("error.ini"));
    // The logger must be active for the error line to reach the log file.
    TErrorSink sink(errorIni, *FLogger);
    sink.SetClock([this] { return FNow; });
    FLogger->SetActive(true);
    sink.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: first"));
    // The line break becomes a blank, keeping the value on one INI line.
    sink.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: disk I/O error\nUnable to fetch row"));
    // Two errors in one second share the key; the later one wins.
    QCOMPARE(ReadIniSectionKeys(errorIni, QStringLiteral("EXCEPTION")),
        QStringList { QStringLiteral("11.12.26 - 09:05:01") });
    // The key is the two-digit day, month and year, then the time to the second, so both calls in
    // this second share it.
    QCOMPARE(ReadIniString(errorIni, QStringLiteral("EXCEPTION"), QStringLiteral("11.12.26 - 09:05:01"), QString()),
        QStringLiteral("SQL EXCEPTION: disk I/O error Unable to fetch row"));
    // Fewer than three items are buffered, so Save is needed to put the error line into the file.
    FLogger->Save();
    QFile log(FLogger->CurrentFileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("| Error | SQL EXCEPTION: first"));
}

QTEST_GUILESS_MAIN(TestMonitorOutput)
#include "tst_monitoroutput.moc"
