/*
 * Runs its test slot inside a TServiceApplication built in main, so events posted to a handler go
 * through that application's dispatch. The handler throws on both user events, a
 * std::runtime_error first and an int second. The test routes the application's error report into
 * TAppContext, waits until both events are handled, and then checks error.ini and the log for the
 * expected texts.
 */
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "IniFile.h"
#include "Logger.h"
#include "ServiceApplication.h"

namespace {

// The first user event throws std::runtime_error and the second the int 42, so both a standard
// exception and an unknown one escape the handler.
class TThrowingHandler : public QObject
{
    Q_OBJECT

public:
    int Handled = 0;

protected:
    bool event(QEvent *event) override
    {
        // Other events go to the base class so the object still behaves normally.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++Handled;
        if (Handled == 1)
            throw std::runtime_error("order file unreadable");
        throw 42;
    }
};

} // namespace

// The headless service records an error that escapes a handler in error.ini
// and the log, with the same text as the window program, and keeps
// processing events.
class TestServiceApplication : public QObject
{
    Q_OBJECT

private slots:
    void escapedErrorIsRecordedAndLoopGoesOn();
};

void TestServiceApplication::escapedErrorIsRecordedAndLoopGoesOn()
{
    QTemporaryDir dir;
    TLogger logger;
    logger.SetFileFormat(QStringLiteral("yyyyMMdd"));
    logger.SetDirectory(dir.filePath(QStringLiteral("log")));
    logger.SetActive(true);
    TAppManager manager;
    const TDataPaths paths = TDataPaths::Compute(dir.path(), dir.filePath(QStringLiteral("data")));
    QVERIFY(QDir().mkpath(paths.DirUserData));
    TAppContext context(logger, manager, paths);
    // main builds the application before the test runs, so the instance is a TServiceApplication;
    // under any other application the cast returns null.
    auto *app = qobject_cast<TServiceApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    // context is captured by reference, so the report is cleared below before context goes out of
    // scope.
    app->SetErrorReport([&context](const QString &message) { context.WriteErrorMessageToIniFile(message); });

    TThrowingHandler handler;
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    // Polls the event loop for up to 5 s; reaching 2 shows the loop kept running after the first
    // throw.
    QTRY_COMPARE_WITH_TIMEOUT(handler.Handled, 2, 5000);
    app->SetErrorReport({});

    const QString errorIni = paths.ErrorIniFile();
    QStringList values;
    // Key names come from the clock, so every value in EXCEPTION is collected and searched.
    for (const QString &key : ReadIniSectionKeys(errorIni, QStringLiteral("EXCEPTION")))
        values << ReadIniString(errorIni, QStringLiteral("EXCEPTION"), key, QString());
    // Both errors may fall into one second and share a key; the later one wins.
    QVERIFY2(values.contains(QStringLiteral("# Sender: TThrowingHandler - Typ: unknown - Error: unknown error")),
        qPrintable(values.join(QLatin1Char('|'))));

    logger.Save();
    QFile log(logger.CurrentFileName());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QByteArray text = log.readAll();
    // Typ names the exception class for a std::exception and "unknown" for the int.
    QVERIFY(text.contains("# Sender: TThrowingHandler - Typ: std::runtime_error - Error: order file unreadable"));
    QVERIFY(text.contains("# Sender: TThrowingHandler - Typ: unknown - Error: unknown error"));
}

// A custom main instead of QTEST_GUILESS_MAIN, so the application object is the service type.
int main(int argc, char **argv)
{
    TServiceApplication app(argc, argv);
    TestServiceApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serviceapplication.moc"
