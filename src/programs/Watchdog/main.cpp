/*
 * Runs a TWatchdog on the working directory inside a Qt event loop and prints each line it reports
 * to standard output; a thrown std::exception prints its type and message and exits with 1.
 */
#include <cstdio>
#include <exception>
#include <typeinfo>

#include <QCoreApplication>
#include <QDir>

#include "Watchdog.h"

int main(int argc, char **argv)
{
    try {
        QCoreApplication app(argc, argv);
        TWatchdog watchdog(QDir::currentPath(), [](const QString &line) {
            std::fputs(line.toLocal8Bit().constData(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
        watchdog.Start();
        return app.exec();
    } catch (const std::exception &e) {
        std::printf("%s: %s\n", typeid(e).name(), e.what());
        return 1;
    }
}
