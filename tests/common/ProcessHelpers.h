#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "ProcessList.h"

// Helpers for tests that start the programs as processes. Each test gives its
// processes their own data folder, and only processes carrying that folder in
// their environment count as "ours", so a program running elsewhere on the
// machine neither confuses nor gets touched by the test.
namespace TestProcess {

inline QString BinDir()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("TARVEX_TEST_BIN_DIR"));
}

// The composed program a process test starts: the window program by default,
// the headless service when CTest runs the same test for it
// (TARVEX_TEST_PROGRAM=tarvex-hub).
inline QString ProgramUnderTest()
{
    const QString name = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TARVEX_TEST_PROGRAM"));
    return BinDir() + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("TarvexFile") : name);
}

inline QProcessEnvironment EnvironmentFor(const QString &programData)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEX_PROGRAMDATA"), programData);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

inline bool HasEnvironmentValue(qint64 pid, const QByteArray &entry)
{
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    return environ.readAll().split('\0').contains(entry);
}

// PIDs of the running processes of that name started with this data folder.
inline QList<qint64> Ours(const QString &name, const QString &programData)
{
    QList<qint64> result;
    const QByteArray entry = "TARVEX_PROGRAMDATA=" + programData.toLocal8Bit();
    for (qint64 pid : FindProcesses(name)) {
        if (HasEnvironmentValue(pid, entry))
            result.append(pid);
    }
    return result;
}

} // namespace TestProcess
