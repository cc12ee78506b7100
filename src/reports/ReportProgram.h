#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "ReportQuery.h"

// The command line of tarvex-report for one report of file.db, written to
// standard output. Only dates and names of our own go into it.
QStringList ReportProgramArguments(
    const QString &database, const TReportRequest &request, const QString &format, bool stacked);

// Runs tarvex-report as a child process and collects what it writes. The
// printed report needs fonts and so a GUI application, which a hub without
// a display does not have; the report program makes it in a process of its
// own, read-only on the file, exactly as it does from the command line.
class TReportProgramRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 120000;
    // A report larger than this is refused rather than held in memory.
    static constexpr qint64 MAX_OUTPUT = 256LL * 1024 * 1024;

    explicit TReportProgramRun(QObject *parent = nullptr);
    ~TReportProgramRun() override;

    void Start(const QString &program, const QStringList &arguments);

signals:
    // output: what the program wrote; error empty when it ended with 0.
    void Finished(const QByteArray &output, const QString &error);

private:
    void Finish(const QString &error);

    QProcess FProcess;
    QTimer FTimeout;
    QByteArray FOutput;
    QByteArray FErrors;
    bool FDone = false;
};
