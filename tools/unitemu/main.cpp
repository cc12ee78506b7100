// A LAN unit for demonstrations: reports itself, asks for a release, reports a
// finished dispensing and prints the telegrams it gets. Talks to 127.0.0.1
// only and ends by itself after --seconds (default 10, at most 600).
#include <algorithm>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QTimer>

#include "UnitEmulator.h"

int main(int argc, char *argv[])
{
    // The application object must exist before parser.process() reads the arguments and before any
    // of the timers below are created.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("port"), QStringLiteral("UDP port of the server"), QStringLiteral("port"),
        QStringLiteral("64936") });
    parser.addOption({ QStringLiteral("serial"), QStringLiteral("serial number"), QStringLiteral("serial"),
        QStringLiteral("7002525") });
    parser.addOption(
        { QStringLiteral("order"), QStringLiteral("order number"), QStringLiteral("order"), QStringLiteral("4711") });
    parser.addOption(
        { QStringLiteral("seconds"), QStringLiteral("run time"), QStringLiteral("seconds"), QStringLiteral("10") });
    parser.addOption({ QStringLiteral("product"),
        QStringLiteral("product (quality number) the unit dispenses, at its point 1 (0: the unit names none)"),
        QStringLiteral("quality"), QStringLiteral("0") });
    parser.addOption({ QStringLiteral("repeat"), QStringLiteral("ask and dispense again every N seconds (0: once)"),
        QStringLiteral("seconds"), QStringLiteral("0") });
    parser.process(app);
    // A missing or non-numeric value gives 0, and the cast keeps only the low 16 bits, so 70000
    // becomes 4464.
    const quint16 port = static_cast<quint16>(parser.value(QStringLiteral("port")).toUInt());
    // Non-numeric input gives 0 and is raised to 1; 900 is lowered to 600.
    const int seconds = std::clamp(parser.value(QStringLiteral("seconds")).toInt(), 1, 600);
    const QString serial = parser.value(QStringLiteral("serial"));
    const QString order = parser.value(QStringLiteral("order"));
    const int product = parser.value(QStringLiteral("product")).toInt();

    TUnitEmulator unit;
    // The same port is passed as the server port and to Listen; if Listen fails, main returns 1
    // before any timer is set.
    unit.SetServerPort(port);
    if (!unit.Listen(port)) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    QObject::connect(&unit, &TUnitEmulator::TelegramReceived,
        [](const QString &line) { QTextStream(stdout) << "telegram: " << line << Qt::endl; });
    // The report goes out at 200 ms, ahead of the first round at 1200 ms.
    QTimer::singleShot(200, &unit, [&] { unit.SendReport(serial); });
    // Each round is a request and, a second later, the finished dispensing
    // stamped with the current time, so that every round is a new record.
    const auto send = [&](int status) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString date = now.toString(QStringLiteral("ddMMyy"));
        const QString time = now.toString(QStringLiteral("hhmmss"));
        // With a product every telegram takes the product form, carrying the status. Without one,
        // the request (status 0) is sent in the short form with no date or time.
        if (product > 0)
            unit.SendOrderWithProduct(serial, status, order, 1, 2500, product, 1, 1, date, time);
        else if (status == 0)
            unit.SendOrder(serial, 0, order, 1, 2500);
        else
            unit.SendOrder(serial, status, order, 1, 2500, 1, date, time);
    };
    const auto round = [&] {
        send(0);
        QTimer::singleShot(1000, &unit, [&] { send(1); });
    };
    // The first request goes out at 1200 ms and its dispensing at 2200 ms.
    QTimer::singleShot(1200, &unit, round);
    // A value of 0, a non-numeric value or a negative value turns repetition off.
    const int repeat = std::clamp(parser.value(QStringLiteral("repeat")).toInt(), 0, 600);
    QTimer rounds;
    if (repeat > 0) {
        rounds.setInterval(repeat * 1000);
        QObject::connect(&rounds, &QTimer::timeout, &unit, round);
        // The interval timer starts at 1200 ms, so with --repeat 5 and the default 10 s, the
        // rounds begin at 1.2 s and 6.2 s.
        QTimer::singleShot(1200, &rounds, qOverload<>(&QTimer::start));
    }
    // When quit fires, exec returns and any timers still pending never run.
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
