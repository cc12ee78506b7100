#pragma once

#include "ExportTimer.h"

// "TimerExportQNT": one SAP CSV file per record for the Maximo/SAP ERP
// customer, with the cost centre of the order check; marker "k".
class TQntExport : public TExportTimer
{
    Q_OBJECT

public:
    using TExportTimer::TExportTimer;

protected:
    std::optional<TExportFile> BuildFile(const QSqlRecord &row, const QString &directory) override;
    void MarkExported(QSqlDatabase &db, const QSqlRecord &row) override;
    QString Marker() const override { return QStringLiteral("k"); }
    void DirectoryMissing() override;
    void ExportFailed(const QString &error) override;

private:
    QString QntFile() const;
};
