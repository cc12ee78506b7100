#include <QDir>
#include <QFile>
#include <QTest>

#include "IniFile.h"
#include "TarvexInstance.h"

// Without its database the program stores nothing, so it takes nothing in:
// the DMS's order file stays in the exchange folder for later, and the saved
// order list, which was never loaded, is never written over.
class TestNoDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void orderFilesWaitAndTheListIsKept();

private:
    QString OrderList() const { return FProgram->ProgramData() + QStringLiteral("/settings/Ordernumber.txt"); }
    QString OrderFile() const { return FProgram->Exchange() + QStringLiteral("Orders.txt"); }

    std::unique_ptr<TTarvexInstance> FProgram;
};

void TestNoDatabase::init()
{
    FProgram = std::make_unique<TTarvexInstance>();
    QVERIFY2(FProgram->Setup(), qPrintable(FProgram->ErrorText()));
    QVERIFY(FProgram->Configure(QString(), 0));
}

void TestNoDatabase::cleanup() { FProgram.reset(); }

void TestNoDatabase::orderFilesWaitAndTheListIsKept()
{
    const QByteArray listed = "01004200090000001000141000500000000000\r\n"
                              "01004200090000002000141000500000000000\r\n";
    QFile list(OrderList());
    QVERIFY(list.open(QIODevice::WriteOnly));
    QVERIFY(list.write(listed) == listed.size());
    list.close();
    QFile orders(OrderFile());
    QVERIFY(orders.open(QIODevice::WriteOnly));
    QVERIFY(orders.write("01004200090000003000141000500000\r\n") > 0);
    orders.close();
    QVERIFY(QFile::remove(FProgram->DatabaseFile()));

    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    QStringList errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors = FProgram->Errors()).join(QLatin1Char('\n')).contains(QStringLiteral("No database connection")),
        10000);
    // Several import ticks (500 ms each) pass: the file must still be there.
    QVERIFY(!QTest::qWaitFor([this] { return !QFile::exists(OrderFile()); }, 3000));
    QVERIFY(FProgram->Stop());

    QVERIFY(QFile::exists(OrderFile()));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), listed);
}

QTEST_GUILESS_MAIN(TestNoDatabase)
#include "tst_NoDatabase.moc"
