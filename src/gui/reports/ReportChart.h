#pragma once

#include <QString>

class QChart;
struct TReportResult;

// Fills chart with the litres per period of a report: one bar per period, or
// bars stacked by the dimension's values (at most ten, the rest as "...").
void FillReportChart(QChart &chart, const TReportResult &result, bool stacked, const QString &litresTitle);
