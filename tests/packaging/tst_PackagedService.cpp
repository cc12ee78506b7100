#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "KmxBus.h"
#include "TarvexInstance.h"

// The system unit of the unpacked package, run as systemd would run it: its
// Environment= entries, ExecStartPre= and ExecStart= command lines, with the
// programs taken from the unpacked tree (TARVEX_PACKAGE_ROOT, laid out by
// scripts/test-package.sh) and TARVEX_PROGRAMDATA moved to a temporary folder.
// The headless hub must lay out its data folder, poll the controller bus on a
// pseudo-terminal, store a dispensing the bus reports, end in order on SIGTERM,
// and keep everything when the next start lays out the folder again.
namespace {

const QString UNIT = QStringLiteral("/usr/lib/systemd/system/tarvex-hub.service");
const QString ORDER = QStringLiteral("00080111333");
const QString STORED_ORDER = QStringLiteral("80111333");
constexpr int RUN_TIMEOUT_MS = 30000;

struct TUnit
{
    QStringList Environment;
    QStringList ExecStartPre;
    QStringList ExecStart;
};

// Only the plain forms the unit uses: one command line per key, arguments
// separated by blanks, no quoting and no "-"/"@" prefixes.
TUnit ReadUnit(const QString &path, QString &error)
{
    TUnit unit;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read ") + path;
        return unit;
    }
    bool inService = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inService = line == QStringLiteral("[Service]");
        if (!inService || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals);
        const QStringList words = line.mid(equals + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (key == QStringLiteral("Environment"))
            unit.Environment += words;
        else if (key == QStringLiteral("ExecStartPre"))
            unit.ExecStartPre = words;
        else if (key == QStringLiteral("ExecStart"))
            unit.ExecStart = words;
    }
    if (unit.ExecStart.isEmpty())
        error = QStringLiteral("no ExecStart= in ") + path;
    return unit;
}

} // namespace

class TestPackagedService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ServiceRunsAgainstBus();

private:
    // The unit's command line with its program taken from the unpacked tree.
    std::unique_ptr<QProcess> Command(const QStringList &commandLine) const;
    bool RunSetup();
    int RowsFor(const QString &order);

    QString FRoot;
    TUnit FUnit;
    QString FProgramData;
    QProcessEnvironment FEnvironment;
    TTarvexInstance FInstance;
};

void TestPackagedService::initTestCase()
{
    FRoot = qEnvironmentVariable("TARVEX_PACKAGE_ROOT");
    QVERIFY2(!FRoot.isEmpty(), "TARVEX_PACKAGE_ROOT names no unpacked package (see scripts/test-package.sh)");
    QString error;
    FUnit = ReadUnit(FRoot + UNIT, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!FUnit.ExecStartPre.isEmpty());

    // The instance's folder stands in for /var/lib/tarvexfile; its Setup()
    // below only adds the exchange folder, since the unit's own set-up step
    // has laid out the rest by then.
    FProgramData = FInstance.Root();
    QVERIFY(QDir().mkpath(FProgramData));
    FEnvironment = QProcessEnvironment::systemEnvironment();
    bool programDataSet = false;
    for (const QString &entry : FUnit.Environment) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (name == QStringLiteral("TARVEX_PROGRAMDATA")) {
            programDataSet = true;
            FEnvironment.insert(name, FProgramData);
        } else {
            FEnvironment.insert(name, entry.section(QLatin1Char('='), 1));
        }
    }
    QVERIFY2(programDataSet, "the unit does not set TARVEX_PROGRAMDATA");
    // The hub links no Qt Gui: a display must not matter.
    FEnvironment.remove(QStringLiteral("DISPLAY"));
    FEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
}

std::unique_ptr<QProcess> TestPackagedService::Command(const QStringList &commandLine) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(FEnvironment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setWorkingDirectory(FProgramData);
    process->setProgram(FRoot + commandLine.first());
    process->setArguments(commandLine.mid(1));
    return process;
}

bool TestPackagedService::RunSetup()
{
    const auto setup = Command(FUnit.ExecStartPre);
    setup->start();
    return setup->waitForFinished(RUN_TIMEOUT_MS) && setup->exitStatus() == QProcess::NormalExit
        && setup->exitCode() == 0;
}

int TestPackagedService::RowsFor(const QString &order)
{
    int n = 0;
    for (const TStoredRow &row : FInstance.Rows())
        n += row.Ordernumber == order ? 1 : 0;
    return n;
}

void TestPackagedService::ServiceRunsAgainstBus()
{
    QVERIFY(RunSetup());
    QVERIFY(QFile::exists(FInstance.DatabaseFile()));
    QVERIFY2(FInstance.Setup(), qPrintable(FInstance.ErrorText()));

    TKmxBus bus;
    QVERIFY2(bus.Open(), qPrintable(bus.ErrorText()));
    bus.AddController('0', kgKmx2);
    TKmxPoint end;
    end.State = 3;
    end.Order = ORDER;
    end.Quantity = 1250;
    bus.SetPoint('0', 1, end);
    QVERIFY(FInstance.Configure(bus.SlavePath(), 0));

    const auto hub = Command(FUnit.ExecStart);
    hub->start();
    QVERIFY2(hub->waitForStarted(RUN_TIMEOUT_MS), qPrintable(hub->errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(bus.CountReceived(QStringLiteral("0L")) >= 1, 40000);
    QTRY_COMPARE_WITH_TIMEOUT(bus.Controller('0')->Points[0].State, 0, 10000);
    QCOMPARE(hub->state(), QProcess::Running);

    ::kill(static_cast<pid_t>(hub->processId()), SIGTERM);
    QVERIFY(hub->waitForFinished(RUN_TIMEOUT_MS));
    QCOMPARE(hub->exitStatus(), QProcess::NormalExit);
    QCOMPARE(hub->exitCode(), 0);
    QCOMPARE(RowsFor(STORED_ORDER), 1);

    // The next start's set-up step leaves the settings and the records alone.
    const QString port = FInstance.Ini().ReadString(QStringLiteral("COM"), QStringLiteral("Port"));
    QVERIFY(RunSetup());
    QCOMPARE(FInstance.Ini().ReadString(QStringLiteral("COM"), QStringLiteral("Port")), port);
    QCOMPARE(RowsFor(STORED_ORDER), 1);
    QCOMPARE(FInstance.IntegrityCheck(), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestPackagedService)
#include "tst_PackagedService.moc"
