#pragma once

#include "ExportTimer.h"

// "TimerExportAutolineCSV": one CSV file per record, named from the data-file
// name with "<company>" and "##" (the record number) filled in; marker "e".
class TAutolineCsvExport : public TExportTimer
{
    Q_OBJECT

public:
    using TExportTimer::TExportTimer;

    // The data-file name with workshop and record number filled in.
    static QString ExportFileName(const QString &pattern, const QString &workshop, qint64 id);

protected:
    QString SelectSql() const override;
    std::optional<TExportFile> BuildFile(const QSqlRecord &row, const QString &directory) override;
    void MarkExported(QSqlDatabase &db, const QSqlRecord &row) override;
    QString Marker() const override { return QStringLiteral("e"); }

private:
    QString AutomasterIni() const;

    // The order's DMS fields, read while building and stored when marking.
    QString FWipNo;
    QString FLineNo;
    QString FRegistration;
    QString FChassis;
};
