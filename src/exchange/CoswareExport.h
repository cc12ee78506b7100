#pragma once

#include "ExportTimer.h"

// "TimerExportCosware": one file per record, named by the time of export and
// the product name as stored; marker "c".
class TCoswareExport : public TExportTimer
{
    Q_OBJECT

public:
    using TExportTimer::TExportTimer;

protected:
    std::optional<TExportFile> BuildFile(const QSqlRecord &row, const QString &directory) override;
    void MarkExported(QSqlDatabase &db, const QSqlRecord &row) override;
    QString Marker() const override { return QStringLiteral("c"); }
};
