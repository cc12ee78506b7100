#pragma once

#include <optional>

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "ReportQuery.h"

// The command line of tarvex-report.
struct TReportOptions
{
    QString Database; // file.db
    TReportRequest Request;
    QString Format = QStringLiteral("csv"); // "csv" or "pdf"
    QString Output = QStringLiteral("-"); // a file, or "-" for standard output
    bool Stacked = false;
    bool Help = false;
};

// Exit code for bad options and a database that cannot be read.
inline constexpr int REPORT_USAGE_ERROR = 2;

QString ReportUsage();
// arguments without the program name; today decides "yesterday" and the
// other named ranges; defaultDatabase is used without --database.
std::optional<TReportOptions> ParseReportOptions(
    const QStringList &arguments, const QDate &today, const QString &defaultDatabase, QString *error);

// Opens file.db read-only under connectionName (nothing is ever written, so
// it runs beside the program); false with the reason when it is missing or
// unreadable.
bool OpenReportDatabase(const QString &file, const QString &connectionName, QString *error);
