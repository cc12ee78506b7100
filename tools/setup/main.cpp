#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "DataFolder.h"
#include "DataFolderSetup.h"
#include "IniFile.h"

// tarvex-setup [--data-folder DIR]: lays out the data folder the program uses
// (by default the one TARVEX_PROGRAMDATA or the system points to).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lays out a PC Tarvex File data folder."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("data-folder"),
        QStringLiteral("Data folder to lay out (default: %1).").arg(ProgramDataFolder()), QStringLiteral("dir"));
    parser.addOption(folderOption);
    const QCommandLineOption setOption(QStringLiteral("set"),
        QStringLiteral("Writes a key of settings/TarvexFile.ini, as Section/Key=Value (repeatable)."),
        QStringLiteral("entry"));
    parser.addOption(setOption);
    parser.process(app);

    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : ProgramDataFolder();
    TDataFolderSetup setup(folder);
    if (!setup.Run()) {
        std::fprintf(stderr, "tarvex-setup: %s\n", qPrintable(setup.Error()));
        return 1;
    }
    const QString ini = folder + QStringLiteral("/settings/TarvexFile.ini");
    for (const QString &entry : parser.values(setOption)) {
        const int slash = entry.indexOf(QLatin1Char('/'));
        const int equals = entry.indexOf(QLatin1Char('='), slash + 1);
        if (slash <= 0 || equals <= slash + 1
            || !WriteIniString(
                ini, entry.left(slash), entry.mid(slash + 1, equals - slash - 1), entry.mid(equals + 1))) {
            std::fprintf(stderr, "tarvex-setup: cannot set '%s'\n", qPrintable(entry));
            return 1;
        }
    }
    for (const QString &file : setup.Written())
        std::printf("written: %s\n", qPrintable(file));
    std::printf("data folder ready: %s\n", qPrintable(folder));
    return 0;
}
