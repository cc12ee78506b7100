#pragma once

#include <memory>

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "IniFile.h"

// One row of T_DISPENSING_DATA as the reliability tests compare it.
struct TStoredRow
{
    QString Ordernumber;
    QString SequenceNumber;
    QString Kmx;
    double Volume = 0.0;
};

// TarvexFile as a process on a data folder of its own, laid out by the setup
// tool in a temporary directory. The process is started, stopped and killed
// by its own PID only; the database is read through a separate read-only
// connection, as another program on the PC would.
class TTarvexInstance
{
public:
    TTarvexInstance();
    ~TTarvexInstance();

    // Lays out the data folder; false with ErrorText() on failure.
    bool Setup();
    const QString &ErrorText() const { return FError; }

    // The baseline of every reliability test: File DMS with the data file in
    // the exchange folder, every release allowed, the serial bus on comPort,
    // the unit listener on udpPort with the alive packet kept on the loopback.
    bool Configure(const QString &comPort, quint16 udpPort) const;

    QString Root() const;
    QString ProgramData() const;
    QString Exchange() const;
    QString DatabaseFile() const;
    TIniFile Ini() const;

    bool Start();
    // Arguments of the next Start.
    void SetArguments(const QStringList &arguments) { FArguments = arguments; }
    // SIGTERM and wait; SIGKILL only if it does not end in time.
    bool Stop();
    // SIGKILL, as a power cut or a crash ends it.
    void Kill();
    bool IsRunning() const;
    qint64 Pid() const;
    // Resident set of the process in kB; 0 when unknown.
    qint64 RssKb() const;

    // Every stored dispensing; empty with ErrorText() when unreadable.
    QList<TStoredRow> Rows();
    // Result of PRAGMA integrity_check.
    QString IntegrityCheck();
    // Values of section EXCEPTION of error.ini.
    QStringList Errors() const;

private:
    QString FError;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<QProcess> FProcess;
    QStringList FArguments;
};
