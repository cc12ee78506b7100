/*
 * Feeds the engine's telegram dispatch random and malformed lines with no port attached. It checks
 * that nothing crashes, that every KMX matrix entry stays between 0 and 9, and that broken status
 * telegrams queue no answer and store no row.
 */
#include <QRandomGenerator>
#include <QTest>

#include "BusMaster.h"
#include "KmxCodec.h"
#include "SerialTestEnv.h"

// Whatever arrives on the line, the dispatch must neither crash nor touch
// state outside the 36 x 10 matrix.
class TestTelegramDispatch : public QObject
{
    Q_OBJECT

private slots:
    void RandomTelegramsNeverBreak();
    void ShortAndMalformedStatusTelegrams_data();
    void ShortAndMalformedStatusTelegrams();
};

void TestTelegramDispatch::RandomTelegramsNeverBreak()
{
    TSerialTestEnv env;
    // Ordercheck 1 releases every request, so random requests that parse reach the send path too.
    env.Ini().WriteString("Administration", "Ordercheck", "1");
    TBusMaster engine(env.Context(), env.Connection());
    // The fixed seed 4711 makes every run feed the same 3000 lines, so a failure can be repeated.
    QRandomGenerator rng(4711);
    const QString alphabet = QStringLiteral("0123456789ABZ tiTfFlL<>[]=_;\r");
    const QString types = QStringLiteral("tifFlLTx");
    for (int i = 0; i < 3000; ++i) {
        QString s = QStringLiteral(">") + AddressChar(1 + static_cast<int>(rng.bounded(36)))
            + types.at(static_cast<int>(rng.bounded(types.size())));
        const int len = static_cast<int>(rng.bounded(160));
        for (int k = 0; k < len; ++k)
            s += alphabet.at(static_cast<int>(rng.bounded(alphabet.size())));
        engine.DataTelegram(s, true);
        // Each line goes in twice: as the debug tab passes it (flag true), and framed by
        // BuildFrame from the text after '>' (flag false).
        engine.DataTelegram(BuildFrame(s.mid(1)), false);
    }
    for (const auto &row : engine.State().KMX)
        for (int v : row)
            QVERIFY(v >= 0 && v <= 9);
}

void TestTelegramDispatch::ShortAndMalformedStatusTelegrams_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << "";
    QTest::newRow("only start") << ">";
    QTest::newRow("no address") << ">at";
    QTest::newRow("short t") << ">0t1000";
    // The record count 9 asks for far more data than the 40 characters that follow.
    QTest::newRow("i claims nine records") << ">2i9" + QString(40, '1');
    QTest::newRow("i bad point character") << ">2i1Z1000000000010000000500000001122011 30";
    QTest::newRow("i non-numeric quantity at end") << ">2i123   100909880001xxxxxx00000112201130";
}

void TestTelegramDispatch::ShortAndMalformedStatusTelegrams()
{
    QFETCH(QString, line);
    TSerialTestEnv env;
    TBusMaster engine(env.Context(), env.Connection());
    engine.DataTelegram(line, true);
    QVERIFY(engine.State().SENDELISTE.IsEmpty());
    QCOMPARE(env.RowCount(), 0);
}

QTEST_GUILESS_MAIN(TestTelegramDispatch)
#include "tst_TelegramDispatch.moc"
