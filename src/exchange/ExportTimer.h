#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QSqlRecord>
#include <QStringList>

class QSqlDatabase;
class QTimer;
class TAppContext;
class TExportDirectory;

// One export file built from a record.
struct TExportFile
{
    QString Path;
    QStringList Lines;
};

// The common frame of the timer exports: each tick takes the oldest record not
// yet exported, writes its file, marks the record and comes back after 500 ms
// while more records wait, otherwise after 30 s. A missing export folder or a
// failed write leaves the record pending and raises the export-error flag.
class TExportTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds FAST_INTERVAL { 500 };
    static constexpr std::chrono::milliseconds SLOW_INTERVAL { 30000 };

    TExportTimer(
        TAppContext &context, TExportDirectory &directory, const QString &connectionName, QObject *parent = nullptr);

    void Start();
    void Stop();
    // A new record was stored: export it half a second from now.
    void Kick();
    bool Running() const;
    int Interval() const;

    void Tick();
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

signals:
    void Exported(qint64 id);
    // A tick that could not export: the folder is missing, the database
    // could not be read or the file not written. The record stays pending.
    void Failed(const QString &error);

protected:
    // The rows the exporter needs (they must include ID).
    virtual QString SelectSql() const;
    virtual std::optional<TExportFile> BuildFile(const QSqlRecord &row, const QString &directory) = 0;
    // Marks the row as exported; the default sets only the marker.
    virtual void MarkExported(QSqlDatabase &db, const QSqlRecord &row);
    virtual QString Marker() const = 0;
    virtual void DirectoryMissing() { }
    virtual void ExportFailed(const QString &) { }

    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }
    // Whether another record of the same order still waits for its export:
    // the order's hand-off section must stay until the last one is written.
    static bool OtherRecordOfOrderPending(QSqlDatabase &db, const QSqlRecord &row);
    QString Workshop() const;

    TAppContext &FContext;
    QString FConnectionName;
    std::function<QDateTime()> FClock;

private:
    TExportDirectory &FDirectory;
    QTimer *FTimer = nullptr;
};
