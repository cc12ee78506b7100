/*
 * Reads the command-line options, opens the database under the connection name "report", runs one
 * report and writes it as CSV or PDF to a file or to standard output. Exit code 0 means success
 * and 1 a failed report, PDF or write. REPORT_USAGE_ERROR means bad options or a database that
 * would not open.
 */
#include <cstdio>
#include <memory>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include "DataFolder.h"
#include "ReportCommand.h"
#include "ReportCsv.h"
#include "ReportPdf.h"

namespace {

// Prints the message on standard error with a pointer to --help; callers return the usage error
// code straight from it.
int Usage(const QString &text)
{
    std::fprintf(stderr, "tarvex-report: %s\nTry 'tarvex-report --help'.\n", qPrintable(text));
    return REPORT_USAGE_ERROR;
}

// "-" selects standard output. Any other target goes through QSaveFile, which replaces the file
// only at commit, so a failed or short write leaves an existing file as it was.
bool WriteOut(const QString &target, const QByteArray &bytes, QString *error)
{
    if (target == QLatin1String("-")) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush()) {
            *error = QStringLiteral("cannot write to standard output");
            return false;
        }
        return true;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

// The consumption report of the window for a headless installation: reads
// file.db read-only and writes CSV or PDF to a file or standard output.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString error;
    const QString defaultDatabase = ProgramDataFolder() + QStringLiteral("/database/file.db");
    const auto options = ParseReportOptions(arguments, QDate::currentDate(), defaultDatabase, &error);
    if (!options)
        return Usage(error);
    if (options->Help) {
        std::fputs(qPrintable(ReportUsage()), stdout);
        return 0;
    }
    // Only the PDF needs fonts and so a GUI application; on a server
    // without a display it runs offscreen.
    std::unique_ptr<QCoreApplication> app;
    // The application object is built only after parsing, so --help and bad options need no
    // display. A QT_QPA_PLATFORM the user set is kept.
    if (options->Format == QLatin1String("pdf")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QString connection = QStringLiteral("report");
    if (!OpenReportDatabase(options->Database, connection, &error))
        return Usage(error);
    // QSqlDatabase::database returns the connection that OpenReportDatabase registered under that
    // name.
    const TReportResult result = RunReport(QSqlDatabase::database(connection), options->Request);
    if (!result.Ok) {
        std::fprintf(stderr, "tarvex-report: %s\n", qPrintable(result.Error));
        return 1;
    }
    QByteArray bytes;
    if (options->Format == QLatin1String("csv")) {
        bytes = ReportCsv(result);
    } else {
        // The PDF writer takes a file path, so the PDF goes to a scratch directory and is read
        // back into memory; the directory is removed when it leaves scope.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        if (!dir.isValid() || !WriteReportPdf(pdf, result, TReportCaptions(), options->Stacked, &error)) {
            std::fprintf(stderr, "tarvex-report: cannot write the PDF: %s\n", qPrintable(error));
            return 1;
        }
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tarvex-report: %s\n", qPrintable(file.errorString()));
            return 1;
        }
        bytes = file.readAll();
    }
    if (!WriteOut(options->Output, bytes, &error)) {
        std::fprintf(stderr, "tarvex-report: cannot write %s: %s\n", qPrintable(options->Output), qPrintable(error));
        return 1;
    }
    return 0;
}
