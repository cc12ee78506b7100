#include <QDir>
#include <QFile>
#include <QTest>

#include "KmxBus.h"
#include "TarvexInstance.h"

namespace {

// An order line of the File DMS: type 01, workshop, order, position,
// quality, quantity in millilitres.
QByteArray OrderLine(const QString &order)
{
    return (QStringLiteral("01") + QStringLiteral("0042") + order + QStringLiteral("0001") + QStringLiteral("41")
        + QStringLiteral("0005000"))
        .toLatin1();
}

} // namespace

// The exchange folder of a file-based DMS is often a share on another PC:
// it goes away and comes back. While it is away the records are still stored
// and acknowledged, the data-file line that cannot be written is reported in
// the error file with the folder and the order and kept pending; once the
// folder is back the order import resumes and the pending line is written
// before the next one, each exactly once.
class TestFolderFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ExchangeFolderVanishesAndComesBack();

private:
    bool DropOrderFile(const QString &order) const;
    bool OrderFileTaken() const { return !QFile::exists(FProgram->Exchange() + QStringLiteral("Orders.txt")); }
    void EndDispensing(const QString &order);
    QStringList DataLines() const;

    std::unique_ptr<TTarvexInstance> FProgram;
    std::unique_ptr<TKmxBus> FBus;
};

void TestFolderFaults::init()
{
    FProgram = std::make_unique<TTarvexInstance>();
    QVERIFY2(FProgram->Setup(), qPrintable(FProgram->ErrorText()));
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    QVERIFY(FProgram->Configure(FBus->SlavePath(), 0));
}

void TestFolderFaults::cleanup()
{
    FProgram.reset();
    FBus.reset();
}

bool TestFolderFaults::DropOrderFile(const QString &order) const
{
    QFile file(FProgram->Exchange() + QStringLiteral("Orders.txt"));
    return file.open(QIODevice::WriteOnly) && file.write(OrderLine(order) + "\r\n") > 0;
}

void TestFolderFaults::EndDispensing(const QString &order)
{
    // Request, release, end: the whole cycle, as the controller runs it.
    const int acks = FBus->CountReceived(QStringLiteral("0L"));
    TKmxPoint point;
    point.State = 1;
    point.Order = order;
    point.Quantity = 1990;
    FBus->SetPoint('0', 1, point);
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 2, 20000);
    point.State = 3;
    FBus->SetPoint('0', 1, point);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) > acks, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 0, 10000);
}

QStringList TestFolderFaults::DataLines() const
{
    QFile file(FProgram->Exchange() + QStringLiteral("Transact.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void TestFolderFaults::ExchangeFolderVanishesAndComesBack()
{
    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    QVERIFY(DropOrderFile(QStringLiteral("00090000001")));
    QTRY_VERIFY_WITH_TIMEOUT(OrderFileTaken(), 20000);

    // The share is away: the record is stored and acknowledged all the same.
    QVERIFY(QDir(FProgram->Exchange()).removeRecursively());
    EndDispensing(QStringLiteral("00090000002"));

    // The share is back: the import resumes, the next record is written.
    QVERIFY(QDir().mkpath(FProgram->Exchange()));
    QVERIFY(DropOrderFile(QStringLiteral("00090000003")));
    QTRY_VERIFY_WITH_TIMEOUT(OrderFileTaken(), 20000);
    EndDispensing(QStringLiteral("00090000004"));
    QStringList lines;
    QTRY_COMPARE_WITH_TIMEOUT((lines = DataLines()).size(), 2, 20000);
    QVERIFY2(lines.at(0).contains(QStringLiteral("00090000002")), qPrintable(lines.join('\n')));
    QVERIFY2(lines.at(1).contains(QStringLiteral("00090000004")), qPrintable(lines.join('\n')));

    QVERIFY(FProgram->Stop());
    QCOMPARE(DataLines().size(), 2);
    QStringList orders;
    for (const TStoredRow &row : FProgram->Rows())
        orders.append(row.Ordernumber);
    orders.sort();
    QCOMPARE(orders, QStringList({ QStringLiteral("90000002"), QStringLiteral("90000004") }));
    // The order list saved at the end holds the orders of both files.
    QFile list(FProgram->ProgramData() + QStringLiteral("/settings/Ordernumber.txt"));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray saved = list.readAll();
    QVERIFY2(saved.contains("00090000001") && saved.contains("00090000003"), saved.constData());
    // The line that could not be written is reported with the folder and the order.
    const QStringList errors = FProgram->Errors();
    QVERIFY2(std::any_of(errors.begin(), errors.end(),
                 [this](const QString &e) { return e.contains(FProgram->Exchange()) && e.contains("90000002"); }),
        qPrintable(errors.join('\n')));
}

QTEST_GUILESS_MAIN(TestFolderFaults)
#include "tst_FolderFaults.moc"
