#pragma once

#include <QObject>

#include "RecordDelivery.h"

// Takes the place of the data file and the export timers behind a record
// delivery and tells what it was asked to do.
class TReportingSpy : public QObject, public TRecordReporting
{
    Q_OBJECT

public:
    void WriteDataFileLine(const TDispensingRecord &record) override { emit LineWritten(record); }
    void Kick(TSoftware software) override { emit ExportKick(software); }
    void FlushDataFile() override { }

signals:
    void LineWritten(const TDispensingRecord &record);
    void ExportKick(TSoftware software);
};
