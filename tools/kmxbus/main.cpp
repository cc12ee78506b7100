#include <memory>
#include <optional>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include "DemoScenario.h"
#include "KmxBus.h"

namespace {

struct TPointCommand
{
    QChar Address;
    int Point = 0;
    TKmxPoint State;
};

// <address>:<point>:<state>:<order 11>:<quantity>[:<position 4>]
std::optional<TPointCommand> ParsePoint(const QString &text)
{
    const QStringList f = text.split(QLatin1Char(':'));
    if (f.size() < 5 || f.at(0).size() != 1)
        return std::nullopt;
    bool pointOk = false;
    bool stateOk = false;
    bool quantityOk = false;
    TPointCommand c;
    c.Address = f.at(0).at(0);
    c.Point = f.at(1).toInt(&pointOk);
    c.State.State = f.at(2).toInt(&stateOk);
    c.State.Order = f.at(3);
    c.State.Quantity = f.at(4).toInt(&quantityOk);
    if (f.size() > 5)
        c.State.Position = f.at(5);
    if (!pointOk || !stateOk || !quantityOk || c.Point < 1 || c.Point > 10)
        return std::nullopt;
    return c;
}

void Hold(TKmxController &controller)
{
    controller.DispenseAfterRelease = false;
    controller.IdleAfterFinish = false;
}

// One line of standard input: a command word and its argument (the rest of
// the line, so an order may hold spaces); false when it is not understood.
bool RunCommand(TKmxBus &bus, const QString &line, bool hold)
{
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    const QString command = line.left(space);
    const QString argument = space < 0 ? QString() : line.mid(space + 1).trimmed();
    const QStringList words = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (command == QStringLiteral("point")) {
        const std::optional<TPointCommand> c = ParsePoint(argument);
        if (!c || !bus.Controller(c->Address))
            return false;
        bus.SetPoint(c->Address, c->Point, c->State);
        return true;
    }
    if (command == QStringLiteral("controller")) {
        const QStringList f = argument.split(QLatin1Char(':'));
        if (f.size() != 2 || f.at(0).size() != 1 || bus.Controller(f.at(0).at(0)))
            return false;
        TKmxController &controller = bus.AddController(f.at(0).at(0), f.at(1) == QStringLiteral("3") ? kgKmx3 : kgKmx2);
        if (hold)
            Hold(controller);
        return true;
    }
    if (command == QStringLiteral("acknowledge-releases") && words.size() == 2 && words.at(0).size() == 1
        && (words.at(1) == QStringLiteral("on") || words.at(1) == QStringLiteral("off"))) {
        TKmxController *controller = bus.Controller(words.at(0).at(0));
        if (!controller)
            return false;
        controller->AcknowledgeRelease = words.at(1) == QStringLiteral("on");
        return true;
    }
    return false;
}

} // namespace

// Controller-bus emulator for demonstrations and browser tests: prints the
// pseudo-terminal path to open as [COM] Port and plays the controllers given
// on the command line until the run time is over. With --commands a test
// steers the bus line by line on standard input: "point <as --point>",
// "controller <as --controller>" (one more controller comes online),
// "acknowledge-releases <address> on|off" (off: the controller does not
// answer a release, so the program retries and the point stays asking) and
// "quit". Each command understood is echoed as "ok <command>".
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
    const QCommandLineOption commandsOption(QStringLiteral("commands"),
        QStringLiteral("Reads commands from standard input: point, controller, acknowledge-releases, quit."));
    const QCommandLineOption holdOption(QStringLiteral("hold"),
        QStringLiteral("A released point keeps asking and a finished one stays finished until a command moves it."));
    parser.addOption(commandsOption);
    parser.addOption(holdOption);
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
        TKmxController &controller = bus.AddController(f.at(0).at(0), f.at(1) == QStringLiteral("3") ? kgKmx3 : kgKmx2);
        if (parser.isSet(holdOption))
            Hold(controller);
    }
    for (const QString &text : parser.values(pointOption)) {
        const std::optional<TPointCommand> c = ParsePoint(text);
        if (!c) {
            err << "bad --point " << text << Qt::endl;
            return 2;
        }
        bus.SetPoint(c->Address, c->Point, c->State);
    }
    int seconds = parser.value(secondsOption).toInt();
    seconds = std::clamp(seconds, 1, 3600);
    out << bus.SlavePath() << Qt::endl;
    QObject::connect(
        &bus, &TKmxBus::TelegramReceived, &app, [&out](const QString &t) { out << "<- " << t << Qt::endl; });
    QObject::connect(&bus, &TKmxBus::AnswerSent, &app, [&out](const QString &t) { out << "-> " << t << Qt::endl; });
    QByteArray input;
    std::unique_ptr<QSocketNotifier> commands;
    if (parser.isSet(commandsOption))
        commands = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    const auto readCommands = [&] {
        char chunk[512];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // Whoever steered the bus has gone: so does the bus.
            commands->setEnabled(false);
            app.quit();
            return;
        }
        input.append(chunk, n);
        for (qsizetype end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
            const QString line = QString::fromUtf8(input.left(end)).trimmed();
            input.remove(0, end + 1);
            if (line == QStringLiteral("quit")) {
                commands->setEnabled(false);
                app.quit();
                return;
            }
            if (!RunCommand(bus, line, parser.isSet(holdOption))) {
                err << "bad command " << line << Qt::endl;
                continue;
            }
            out << "ok " << line << Qt::endl;
        }
    };
    if (commands)
        QObject::connect(commands.get(), &QSocketNotifier::activated, &app, readCommands);
    TDemoScenario demo(bus, parser.values(demoOption));
    if (parser.isSet(demoOption))
        demo.Start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
