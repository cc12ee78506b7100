#pragma once

#include <QByteArray>

struct TReportResult;

// A report as CSV: a header line, then one line per period and key with the
// litres ("." as decimal point, three places) and the number of dispensings;
// comma separated, fields quoted where they hold a comma, a quote or a line
// break; UTF-8 with CR LF line ends.
QByteArray ReportCsv(const TReportResult &result);
