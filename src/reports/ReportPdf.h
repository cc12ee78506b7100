#pragma once

#include <functional>

#include <QString>

struct TReportResult;

// The captions of a printed report in the window's language.
struct TReportCaptions
{
    QString Title = QStringLiteral("Consumption report");
    QString Range = QStringLiteral("Range");
    QString Grouping = QStringLiteral("Grouping");
    QString Dimension = QStringLiteral("Dimension");
    QString Period = QStringLiteral("Period");
    QString Key = QStringLiteral("Value");
    QString Litres = QStringLiteral("Litres");
    QString Dispensings = QStringLiteral("Dispensings");
    QString Total = QStringLiteral("Total");
    QString Page = QStringLiteral("Page");
};

// Called after each page with the pages done; false stops the writing.
using TPdfProgress = std::function<bool(int page)>;

// Writes a report as PDF (A4): title, range and grouping, a bar chart of the
// litres per period (stacked by the dimension's values when stacked is set),
// then the table over as many pages as it needs. Written under a temporary
// name and renamed when complete. Needs a QGuiApplication (fonts).
bool WriteReportPdf(const QString &path, const TReportResult &result, const TReportCaptions &captions, bool stacked,
    QString *error, const TPdfProgress &progress = {});
