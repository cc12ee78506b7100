/*
 * Runs the program under test as a child process on a data folder inside a private temporary
 * directory, and inspects what it leaves behind. Every path derives from that directory: Setup
 * lays out the data and exchange folders, Configure writes the settings file, and Start launches
 * the program with the arguments set beforehand. Stop and Kill end the process by signalling its
 * PID. Rows and IntegrityCheck read the database through short-lived read-only connections. FError
 * holds the last failure of Setup, Start or Rows.
 */
#include "TarvexInstance.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "DataFolder.h"
#include "DataFolderSetup.h"
#include "ProcessHelpers.h"

namespace {

// Limits for the process to come up and for it to end after SIGTERM before Stop falls back to
// SIGKILL.
constexpr int START_TIMEOUT_MS = 10000;
constexpr int STOP_TIMEOUT_MS = 30000;

// Runs fn on a short-lived read-only connection to the file.
template <typename F> void WithReadConnection(const QString &file, F fn)
{
    // Each call gets a new connection name, because addDatabase with a name already in use would
    // replace that connection.
    static int counter = 0;
    const QString name = QStringLiteral("reliability-read-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // The busy timeout makes a read wait up to 5 s while the program holds a write lock,
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

TTarvexInstance::TTarvexInstance()
    : FDir(std::make_unique<QTemporaryDir>())
{
}

// Ends a still-running child so it does not outlive the test.
TTarvexInstance::~TTarvexInstance() { Stop(); }

QString TTarvexInstance::Root() const { return FDir->filePath(QStringLiteral("root")); }

QString TTarvexInstance::ProgramData() const { return Root() + QLatin1Char('/') + QLatin1String(PROGRAM_DATA_NAME); }

// The trailing slash lets callers append a file name directly, as in Exchange() + "Transact.txt".
QString TTarvexInstance::Exchange() const { return FDir->filePath(QStringLiteral("exchange")) + QLatin1Char('/'); }

QString TTarvexInstance::DatabaseFile() const { return ProgramData() + QStringLiteral("/database/file.db"); }

TIniFile TTarvexInstance::Ini() const { return TIniFile(ProgramData() + QStringLiteral("/settings/TarvexFile.ini")); }

bool TTarvexInstance::Setup()
{
    if (!FDir->isValid()) {
        FError = QStringLiteral("no temporary directory");
        return false;
    }
    TDataFolderSetup setup(ProgramData());
    if (!setup.Run()) {
        FError = setup.Error();
        return false;
    }
    if (!QDir().mkpath(Exchange())) {
        FError = QStringLiteral("cannot create ") + Exchange();
        return false;
    }
    return true;
}

bool TTarvexInstance::Configure(const QString &comPort, quint16 udpPort) const
{
    const TIniFile ini = Ini();
    bool ok = ini.WriteString("Administration", "Software", "0");
    ok = ok && ini.WriteString("Administration", "Network", Exchange());
    ok = ok && ini.WriteString("Administration", "Workshop", "0042");
    ok = ok && ini.WriteString("Administration", "EDV", "1");
    ok = ok && ini.WriteString("Administration", "Delete", "0");
    ok = ok && ini.WriteString("Administration", "Ordercheck", "1");
    ok = ok && ini.WriteString("FILE", "Order", "Orders.txt");
    ok = ok && ini.WriteString("FILE", "Data", "Transact.txt");
    ok = ok && ini.WriteString("COM", "Port", comPort);
    ok = ok && ini.WriteString("COM", "Baudrate", "9600");
    // The serial connection is switched on only when a port name is given.
    ok = ok && ini.WriteString("COM", "Connect", comPort.isEmpty() ? "0" : "1");
    // An answer time that a loaded machine or a sanitizer build still meets:
    // a controller that misses it is taken for offline and polled rarely.
    ok = ok && ini.WriteString("COM", "Timeout", "100");
    ok = ok && ini.WriteString("COM", "Polling", "150");
    ok = ok && ini.WriteString("NETWORK", "UDP", QString::number(udpPort));
    // A non-zero port writes "-1" and port 0 writes "0".
    ok = ok && ini.WriteString("NETWORK", "Connect", udpPort ? "-1" : "0");
    // Loopback only: the alive packet must never leave the machine.
    ok = ok && ini.WriteString("NETWORK", "Broadcast", "127.0.0.1");
    // The test starts and ends the program itself; a Watchdog would start
    // a killed one behind its back.
    ok = ok && ini.WriteString("WATCHDOG", "onStart", "0");
    // The && chain stops at the first failed write and skips the rest.
    return ok;
}

bool TTarvexInstance::Start()
{
    // Each Start makes a new QProcess, so Pid and IsRunning refer to the latest launch.
    FProcess = std::make_unique<QProcess>();
    FProcess->setProcessEnvironment(TestProcess::EnvironmentFor(Root()));
    FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded, while stderr reaches the test log.
    FProcess->setStandardOutputFile(QProcess::nullDevice());
    FProcess->start(TestProcess::ProgramUnderTest(), FArguments);
    if (!FProcess->waitForStarted(START_TIMEOUT_MS)) {
        FError = FProcess->errorString();
        return false;
    }
    return true;
}

bool TTarvexInstance::Stop()
{
    if (!IsRunning())
        return true;
    ::kill(static_cast<pid_t>(FProcess->processId()), SIGTERM);
    // True only on a normal exit; a crash during shutdown counts as failure.
    if (FProcess->waitForFinished(STOP_TIMEOUT_MS))
        return FProcess->exitStatus() == QProcess::NormalExit;
    // Still running after 30 s: it is killed, and the stop is reported as failed.
    Kill();
    return false;
}

void TTarvexInstance::Kill()
{
    if (!IsRunning())
        return;
    ::kill(static_cast<pid_t>(FProcess->processId()), SIGKILL);
    FProcess->waitForFinished(STOP_TIMEOUT_MS);
}

bool TTarvexInstance::IsRunning() const { return FProcess && FProcess->state() != QProcess::NotRunning; }

qint64 TTarvexInstance::Pid() const { return IsRunning() ? FProcess->processId() : 0; }

qint64 TTarvexInstance::RssKb() const
{
    // The check below returns 0 before the file is opened when the process is not running, which
    // is also when Pid gives 0.
    QFile status(QStringLiteral("/proc/%1/status").arg(Pid()));
    if (!IsRunning() || !status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   12345 kB" loses its 6-character label, is trimmed, and its first
    // space-separated field, 12345, is returned.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QList<TStoredRow> TTarvexInstance::Rows()
{
    QList<TStoredRow> rows;
    // Cleared first, so an empty list with an empty ErrorText means the table has no rows.
    FError.clear();
    WithReadConnection(DatabaseFile(), [&](QSqlDatabase &db) {
        if (!db.open()) {
            FError = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT Ordernumber, SequenceNumber, KMX, Volume FROM T_DISPENSING_DATA"))) {
            FError = q.lastError().text();
            return;
        }
        while (q.next())
            rows.append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble() });
    });
    return rows;
}

QString TTarvexInstance::IntegrityCheck()
{
    QString result;
    WithReadConnection(DatabaseFile(), [&](QSqlDatabase &db) {
        if (!db.open()) {
            result = db.lastError().text();
            return;
        }
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
            result = q.lastError().text();
            return;
        }
        QStringList lines;
        while (q.next())
            lines.append(q.value(0).toString());
        result = lines.join(QLatin1Char('\n'));
    });
    return result;
}

QStringList TTarvexInstance::Errors() const
{
    const TIniFile errors(ProgramData() + QStringLiteral("/settings/error.ini"));
    QStringList values;
    // One value per key, taken in the order SectionKeys returns the keys.
    for (const QString &key : errors.SectionKeys("EXCEPTION"))
        values.append(errors.ReadString("EXCEPTION", key));
    return values;
}
