/*
 * Builds the report program's command line and runs it as a child process, collecting its standard
 * output. The process and timer signals of a TReportProgramRun all end in Finish, which emits
 * Finished once with either the output or a reason.
 */
#include "ReportProgram.h"

QStringList ReportProgramArguments(
    const QString &database, const TReportRequest &request, const QString &format, bool stacked)
{
    // Every option is passed explicitly, so the program's own defaults never apply; with no
    // --output it writes to standard output.
    return { QStringLiteral("--database"), database, QStringLiteral("--from"), DateText(request.From),
        QStringLiteral("--to"), DateText(request.To), QStringLiteral("--group"), GroupingName(request.Grouping),
        QStringLiteral("--by"), DimensionName(request.Dimension), QStringLiteral("--format"), format,
        QStringLiteral("--chart"), stacked ? QStringLiteral("stacked") : QStringLiteral("bar") };
}

TReportProgramRun::TReportProgramRun(QObject *parent)
    : QObject(parent)
{
    FTimeout.setSingleShot(true);
    FTimeout.setInterval(TIMEOUT_MS);
    connect(&FTimeout, &QTimer::timeout, this, [this] {
        FProcess.kill();
        Finish(QStringLiteral("the report program did not finish in %1 s").arg(TIMEOUT_MS / 1000));
    });
    connect(&FProcess, &QProcess::readyReadStandardOutput, this, [this] {
        FOutput += FProcess.readAllStandardOutput();
        // The size is checked as output arrives, so an oversized report is killed before being
        // held whole.
        if (FOutput.size() > MAX_OUTPUT) {
            FProcess.kill();
            Finish(QStringLiteral("the report is too large"));
        }
    });
    connect(&FProcess, &QProcess::readyReadStandardError, this, [this] {
        // Only the first lines matter for the reason.
        if (FErrors.size() < 4096)
            FErrors += FProcess.readAllStandardError();
        else
            FProcess.readAllStandardError();
    });
    connect(&FProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed start is reported here. A started process that ends reaches the finished
        // handler, and one that hangs reaches the timeout.
        if (error == QProcess::FailedToStart)
            Finish(QStringLiteral("the report program cannot be started: ") + FProcess.errorString());
    });
    connect(&FProcess, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        FOutput += FProcess.readAllStandardOutput();
        if (status != QProcess::NormalExit || code != 0) {
            // The reason is the first line of standard error, even when more lines followed.
            const QString reason = QString::fromUtf8(FErrors).trimmed().section(QLatin1Char('\n'), 0, 0);
            Finish(reason.isEmpty() ? QStringLiteral("the report program ended with %1").arg(code) : reason);
            return;
        }
        Finish(QString());
    });
}

TReportProgramRun::~TReportProgramRun()
{
    // A run that is still going ends with its requester.
    FDone = true;
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

void TReportProgramRun::Start(const QString &program, const QStringList &arguments)
{
    FTimeout.start();
    FProcess.start(program, arguments, QIODevice::ReadOnly);
}

void TReportProgramRun::Finish(const QString &error)
{
    // The first ending wins: a kill after a timeout or the size limit also fires finished, which
    // then does nothing. Nothing resets FDone, so each object serves one run.
    if (FDone)
        return;
    FDone = true;
    FTimeout.stop();
    emit Finished(error.isEmpty() ? FOutput : QByteArray(), error);
}
