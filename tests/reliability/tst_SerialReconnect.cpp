#include <QFile>
#include <QTest>

#include "KmxBus.h"
#include "TarvexInstance.h"

namespace {

const QString ORDER = QStringLiteral("00080111222");
const QString STORED_ORDER = QStringLiteral("80111222");

} // namespace

// The serial adapter is pulled out and plugged in again while TarvexFile
// runs: the device node vanishes (the emulated bus closes its pseudo-terminal)
// and comes back under the same configured name (a symbolic link, as
// /dev/serial/by-id gives one) but as a new device. A dispensing that ended
// while the adapter was away is reported when the bus is back, stored once and
// acknowledged.
class TestSerialReconnect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void BusComesBackAfterDeviceVanished();

private:
    QString LinkPath() const { return FProgram->Root() + QStringLiteral("/ttyKMX"); }
    bool PointLinkAt(const QString &target) const;
    int RowsFor(const QString &order);

    std::unique_ptr<TTarvexInstance> FProgram;
    std::unique_ptr<TKmxBus> FBus;
};

void TestSerialReconnect::init()
{
    FProgram = std::make_unique<TTarvexInstance>();
    QVERIFY2(FProgram->Setup(), qPrintable(FProgram->ErrorText()));
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    QVERIFY(PointLinkAt(FBus->SlavePath()));
    QVERIFY(FProgram->Configure(LinkPath(), 0));
}

void TestSerialReconnect::cleanup()
{
    FProgram.reset();
    FBus.reset();
}

bool TestSerialReconnect::PointLinkAt(const QString &target) const
{
    QFile::remove(LinkPath());
    return target.isEmpty() || QFile::link(target, LinkPath());
}

int TestSerialReconnect::RowsFor(const QString &order)
{
    int n = 0;
    for (const TStoredRow &row : FProgram->Rows())
        n += row.Ordernumber == order ? 1 : 0;
    return n;
}

void TestSerialReconnect::BusComesBackAfterDeviceVanished()
{
    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 2, 20000);

    // Pulled out: the device and its name are gone.
    FBus.reset();
    QVERIFY(PointLinkAt(QString()));

    // Plugged in again: a new device behind the same name, with a dispensing
    // that ended meanwhile.
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    TKmxPoint end;
    end.State = 3;
    end.Order = ORDER;
    end.Quantity = 2990;
    FBus->SetPoint('0', 1, end);
    QVERIFY(PointLinkAt(FBus->SlavePath()));

    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 40000);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) >= 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 0, 10000);
    QVERIFY(FProgram->IsRunning());
    QVERIFY(FProgram->Stop());
    QCOMPARE(RowsFor(STORED_ORDER), 1);
}

QTEST_GUILESS_MAIN(TestSerialReconnect)
#include "tst_SerialReconnect.moc"
