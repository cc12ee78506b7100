#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "DataFileExport.h"
#include "DataFileOutbox.h"
#include "DispensingRecord.h"
#include "ExchangeFixture.h"
#include "ExchangeText.h"
#include "OrderList.h"

// Data-file lines that the exchange folder could not take: their rows wait as
// pending and the lines are written once the folder is back, oldest first and
// each once, for every system that writes a data file.
class TestDataFileOutbox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linesWaitForTheFolderAndKeepTheirOrder_data();
    void linesWaitForTheFolderAndKeepTheirOrder();
    void pendingLineIsTheImmediateLine();
    void autolineBooksAndCountsOnlyWrittenLines();

private:
    // A row as the capture stores it, and the record it hands on.
    TDispensingRecord Store(const QString &order, double volume);
    QByteArray DataFileText() const;
    QStringList Markers() const;

    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TOrderList> FOrders;
    std::unique_ptr<TDataFileExport> FExport;
    std::unique_ptr<TDataFileOutbox> FOutbox;
    QString FConnection;
};

void TestDataFileOutbox::init()
{
    FFixture = std::make_unique<TExchangeFixture>();
    FConnection = FFixture->OpenDatabase();
    FOrders = std::make_unique<TOrderList>();
    FExport = std::make_unique<TDataFileExport>(FFixture->Context(), *FOrders);
    FOutbox = std::make_unique<TDataFileOutbox>(FFixture->Context(), *FExport, FConnection);
    FFixture->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0042"));
}

void TestDataFileOutbox::cleanup()
{
    FOutbox.reset();
    FExport.reset();
    FOrders.reset();
    FFixture.reset();
}

TDispensingRecord TestDataFileOutbox::Store(const QString &order, double volume)
{
    const qint64 id = FFixture->InsertRecord(order, QStringLiteral("041"), QStringLiteral("5W30"), volume);
    QSqlQuery query(QSqlDatabase::database(FConnection));
    query.prepare(QStringLiteral("SELECT * FROM T_DISPENSING_DATA WHERE ID = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    query.exec();
    query.next();
    TDispensingRecord record = TDispensingRecord::FromSqlRecord(query.record());
    // The end report's own fields, as the controller 'C' (address 13) sent them.
    record.Auftrag = PadLeft(order, 11, QLatin1Char('0'));
    record.Abgabemenge = QString::number(qRound(volume * 1000));
    record.Datum = QStringLiteral("011220");
    record.Uhrzeit = QStringLiteral("1130");
    record.ADR = 13;
    return record;
}

QByteArray TestDataFileOutbox::DataFileText() const
{
    return TExchangeFixture::ReadAll(FFixture->Exchange() + QStringLiteral("Transact.txt"));
}

QStringList TestDataFileOutbox::Markers() const
{
    QStringList markers;
    QSqlQuery query(QSqlDatabase::database(FConnection));
    query.exec(QStringLiteral("SELECT Xml FROM T_DISPENSING_DATA ORDER BY ID"));
    while (query.next())
        markers << (query.value(0).isNull() ? QStringLiteral("-") : query.value(0).toString());
    return markers;
}

void TestDataFileOutbox::linesWaitForTheFolderAndKeepTheirOrder_data()
{
    QTest::addColumn<int>("software");
    QTest::newRow("File") << int(pFile);
    QTest::newRow("Automaster") << int(pAutomaster);
    QTest::newRow("Autoline CN") << int(pAutoline);
    QTest::newRow("Visma") << int(pVisma);
}

void TestDataFileOutbox::linesWaitForTheFolderAndKeepTheirOrder()
{
    QFETCH(int, software);
    FExport->SetSoftware(static_cast<TSoftware>(software));
    QVERIFY(QDir(FFixture->Exchange()).removeRecursively());

    // The share is away: both rows wait, nothing is lost.
    QSignalSpy pending(FOutbox.get(), &TDataFileOutbox::PendingChanged);
    FOutbox->Handle(Store(QStringLiteral("1001"), 1.0));
    FOutbox->Handle(Store(QStringLiteral("1002"), 2.0));
    QCOMPARE(Markers(), QStringList({ "p", "p" }));
    QCOMPARE(FOutbox->PendingCount(), 2);
    QVERIFY(!FOutbox->Flush());

    // Back: a new record queues behind the waiting ones, all go out in order.
    QVERIFY(QDir().mkpath(FFixture->Exchange()));
    FOutbox->Handle(Store(QStringLiteral("1003"), 3.0));
    QCOMPARE(Markers(), QStringList({ "-", "-", "-" }));
    QCOMPARE(FOutbox->PendingCount(), 0);
    const QByteArray text = DataFileText();
    const qsizetype first = text.indexOf("1001");
    const qsizetype second = text.indexOf("1002");
    const qsizetype third = text.indexOf("1003");
    QVERIFY2(first >= 0 && first < second && second < third, text.constData());
    // Each once: a further flush writes nothing.
    QVERIFY(FOutbox->Flush());
    QCOMPARE(DataFileText(), text);
    QVERIFY(pending.count() >= 1);
}

void TestDataFileOutbox::pendingLineIsTheImmediateLine()
{
    // A line written later carries what the line written at once would have.
    FExport->SetSoftware(pFile);
    const TDispensingRecord record = Store(QStringLiteral("10090988"), 5.0);
    FOutbox->Handle(record);
    const QByteArray immediate = DataFileText();
    QVERIFY(!immediate.isEmpty());
    QVERIFY(QFile::remove(FFixture->Exchange() + QStringLiteral("Transact.txt")));

    QVERIFY(QDir(FFixture->Exchange()).removeRecursively());
    FOutbox->Handle(Store(QStringLiteral("10090988"), 5.0));
    QVERIFY(QDir().mkpath(FFixture->Exchange()));
    QVERIFY(FOutbox->Flush());
    QCOMPARE(DataFileText(), immediate);
}

void TestDataFileOutbox::autolineBooksAndCountsOnlyWrittenLines()
{
    // The running number and the order line's total belong to written lines:
    // a line that waits is booked when it is finally written, once.
    FExport->SetSoftware(pAutoline);
    FOrders->SetFormat(ofAutoline);
    FOrders->MergeLine(QStringLiteral("010000FIELD-ABCDEF    100909880001410005000"), QStringLiteral("0000"));
    QVERIFY(QDir(FFixture->Exchange()).removeRecursively());
    FOutbox->Handle(Store(QStringLiteral("10090988"), 1.5));
    FOutbox->Handle(Store(QStringLiteral("10090988"), 1.5));
    QCOMPARE(FFixture->Ini().ReadString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter")), QString());
    QVERIFY(QDir().mkpath(FFixture->Exchange()));
    QVERIFY(FOutbox->Flush());
    QCOMPARE(FFixture->Ini().ReadString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter")), QStringLiteral("2"));
    const QList<QByteArray> lines = DataFileText().split('\n');
    QVERIFY2(lines.value(0).startsWith("0000001") && lines.value(1).startsWith("0000002"), DataFileText().constData());
    // 1.5 l and then 3.0 l in all on the order line.
    QVERIFY2(lines.value(0).contains("00050000001500") && lines.value(1).contains("00050000003000"),
        DataFileText().constData());
    QCOMPARE(FOrders->Entry(0).mid(43, 7), QStringLiteral("0003000"));
}

QTEST_GUILESS_MAIN(TestDataFileOutbox)
#include "tst_datafileoutbox.moc"
