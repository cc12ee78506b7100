#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QTimer>

#include "DemoScenario.h"
#include "KmxBus.h"

// Controller-bus emulator for demonstrations: prints the pseudo-terminal path
// to open as [COM] Port and plays the controllers given on the command line
// until the run time is over.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KMX controller bus on a pseudo-terminal"));
    parser.addHelpOption();
    const QCommandLineOption controllerOption(QStringLiteral("controller"),
        QStringLiteral("Controller as <address char>:<2|3>, repeatable."), QStringLiteral("value"));
    const QCommandLineOption pointOption(QStringLiteral("point"),
        QStringLiteral("Point state <address>:<point>:<state>:<order 11>:<quantity>[:<position 4>], repeatable."),
        QStringLiteral("value"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"),
        QStringLiteral("Run time in seconds (1..3600, default 60)."), QStringLiteral("n"), QStringLiteral("60"));
    const QCommandLineOption demoOption(QStringLiteral("demo-order"),
        QStringLiteral("Plays mechanics asking for these orders in turn, repeatable."), QStringLiteral("order"));
    parser.addOption(demoOption);
    parser.addOption(controllerOption);
    parser.addOption(pointOption);
    parser.addOption(secondsOption);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    TKmxBus bus;
    // The emulated controllers' clocks run, so the records of a demonstration
    // carry today's date and time.
    bus.SetClock([] { return QDateTime::currentDateTime(); });
    if (!bus.Open()) {
        err << "openpty: " << bus.ErrorText() << Qt::endl;
        return 1;
    }
    for (const QString &text : parser.values(controllerOption)) {
        const QStringList f = text.split(QLatin1Char(':'));
        if (f.size() != 2 || f.at(0).size() != 1) {
            err << "bad --controller " << text << Qt::endl;
            return 2;
        }
        bus.AddController(f.at(0).at(0), f.at(1) == QStringLiteral("3") ? kgKmx3 : kgKmx2);
    }
    for (const QString &text : parser.values(pointOption)) {
        const QStringList f = text.split(QLatin1Char(':'));
        if (f.size() < 5 || f.at(0).size() != 1) {
            err << "bad --point " << text << Qt::endl;
            return 2;
        }
        TKmxPoint p;
        p.State = f.at(2).toInt();
        p.Order = f.at(3);
        p.Quantity = f.at(4).toInt();
        if (f.size() > 5)
            p.Position = f.at(5);
        bus.SetPoint(f.at(0).at(0), f.at(1).toInt(), p);
    }
    int seconds = parser.value(secondsOption).toInt();
    seconds = std::clamp(seconds, 1, 3600);
    out << bus.SlavePath() << Qt::endl;
    QObject::connect(
        &bus, &TKmxBus::TelegramReceived, &app, [&out](const QString &t) { out << "<- " << t << Qt::endl; });
    QObject::connect(&bus, &TKmxBus::AnswerSent, &app, [&out](const QString &t) { out << "-> " << t << Qt::endl; });
    TDemoScenario demo(bus, parser.values(demoOption));
    if (parser.isSet(demoOption))
        demo.Start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
