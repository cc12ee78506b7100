/*
 * Checks that an exception thrown out of an event handler reaches TApplication's error report, is
 * written to the error ini file through TErrorSink, and leaves event processing running. Two User
 * events are posted to a handler that throws on each.
 */
#include <stdexcept>

#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "ErrorSink.h"
#include "IniFile.h"
#include "Logger.h"

namespace {

class TThrowingHandler : public QObject
{
    Q_OBJECT

public:
    int Handled = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++Handled;
        // Handled is raised before the throw, so the count shows the handler ran even though it
        // never returns.
        throw std::runtime_error("order file unreadable");
    }
};

} // namespace

// An error escaping a handler is recorded and the program keeps processing
// events, with no dialog.
class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void escapedErrorIsRecordedAndLoopGoesOn();
};

void TestApplication::escapedErrorIsRecordedAndLoopGoesOn()
{
    QTemporaryDir dir;
    TLogger logger;
    TErrorSink sink(dir.filePath(QStringLiteral("error.ini")), logger);
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    app->SetErrorReport([&sink](const QString &message) { sink.WriteErrorMessageToIniFile(message); });

    TThrowingHandler handler;
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&handler, new QEvent(QEvent::User));
    // The second event is handled only if the loop survived the first exception.
    QTRY_COMPARE_WITH_TIMEOUT(handler.Handled, 2, 5000);

    const QStringList keys = ReadIniSectionKeys(sink.ErrorIniFile(), QStringLiteral("EXCEPTION"));
    QVERIFY(!keys.isEmpty());
    QCOMPARE(ReadIniString(sink.ErrorIniFile(), QStringLiteral("EXCEPTION"), keys.first(), QString()),
        QStringLiteral("# Sender: TThrowingHandler - Typ: std::runtime_error - Error: order file unreadable"));
    // The report hook is cleared because it captures sink, which is destroyed when this test
    // returns.
    app->SetErrorReport({});
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
