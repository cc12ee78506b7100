#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "DataFolder.h"
#include "DataFolderSetup.h"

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
    parser.process(app);

    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : ProgramDataFolder();
    TDataFolderSetup setup(folder);
    if (!setup.Run()) {
        std::fprintf(stderr, "tarvex-setup: %s\n", qPrintable(setup.Error()));
        return 1;
    }
    for (const QString &file : setup.Written())
        std::printf("written: %s\n", qPrintable(file));
    std::printf("data folder ready: %s\n", qPrintable(folder));
    return 0;
}
