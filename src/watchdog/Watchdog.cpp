#include "Watchdog.h"

#include <QFileInfo>
#include <QTimer>

#include "ProcessList.h"
#include "Shell.h"

namespace {

const QString PROCESS_NAME = QStringLiteral("TarvexFile.exe");
constexpr int CHECK_INTERVAL_MS = 1000;

} // namespace

TWatchdog::TWatchdog(const QString &workingDirectory, TLineWriter writeLine, QObject *parent)
    : QObject(parent)
    , FFullProcessName(workingDirectory + QLatin1Char('/') + PlatformExecutableName(PROCESS_NAME))
    , FWriteLine(std::move(writeLine))
    , FTimer(new QTimer(this))
{
    const QString folder = QFileInfo(workingDirectory).canonicalFilePath();
    FMatchPath = folder.isEmpty() ? FFullProcessName : folder + QLatin1Char('/') + PlatformExecutableName(PROCESS_NAME);
    FTimer->setInterval(CHECK_INTERVAL_MS);
    connect(FTimer, &QTimer::timeout, this, &TWatchdog::CheckOnce);
}

void TWatchdog::Start()
{
    FWriteLine(QStringLiteral("Start Watchdog. FullProcessName=") + FFullProcessName);
    CheckOnce();
    FTimer->start();
}

void TWatchdog::CheckOnce()
{
    // Only the program of this folder counts: another installation's copy
    // running beside it must not keep this one from being started.
    if (IsProcessRunning(FMatchPath)) {
        FWriteLine(QStringLiteral("TarvexFile is running"));
        return;
    }
    FWriteLine(QStringLiteral("TarvexFile is NOT running. Try to start..."));
    // The result is not checked: the next round tries again. The started copy
    // is not waited for; its own single-instance guard ends a surplus copy.
    StartProgram(FFullProcessName);
}
