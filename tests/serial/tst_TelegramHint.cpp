/*
 * Checks TelegramHint, which turns one log or trace line into readable text: the telegram itself,
 * then its address, type and fields. The text lines are joined by a newline followed by a carriage
 * return, and a line without a telegram gives an empty result.
 */
#include <QTest>

#include "KmxCodec.h"
#include "TelegramHint.h"

class TestTelegramHint : public QObject
{
    Q_OBJECT

private slots:
    void Hint_data();
    void Hint();
    void Kmx3RecordsAndDate();
};

void TestTelegramHint::Hint_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("poll with trace prefix")
        << "12:00:00:000 #  -> >1T<FFjunk" << QStringList { ">1T<FF", "Adresse: 1", "Telegramm: T" };
    QTest::newRow("release") << ">2F   1009098810002<xx"
                             << QStringList { ">2F   1009098810002<xx", "Adresse: 2", "Telegramm: F",
                                    "Auftragsnummer:    10090988", "Freigabe: 1", "Positionsnummer: 0002" };
    QTest::newRow("finish ack") << ">2l   100909880<xx"
                                << QStringList { ">2l   100909880<xx", "Adresse: 2", "Telegramm: l",
                                       "Auftragsnummer:    10090988", "Status Zapfauftrag: 0" };
    // A log line without '>' has no telegram, so the result is empty.
    QTest::newRow("no telegram") << "COM OPEN" << QStringList {};
}

void TestTelegramHint::Hint()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    const QString hint = TelegramHint(line);
    QCOMPARE(hint.isEmpty() ? QStringList {} : hint.split("\n\r"), expected);
}

void TestTelegramHint::Kmx3RecordsAndDate()
{
    const QStringList lines = TelegramHint(">2i121   10090988000000500000000112201130").split("\n\r");
    QCOMPARE(lines.at(3), QString("Datensätze: 1"));
    QCOMPARE(lines.at(4), QString(66, '-'));
    QCOMPARE(lines.mid(5),
        (QStringList { "Abgabestelle: 2", "Status: 1", "Auftragsnummer:    10090988", "Position: 0000",
            "Vorwahlmenge: 005000", "Bediener: 0000", "Datum: 011220", "Uhrzeit: 1130" }));
    // A KMX2 status with 80 characters holds four point blocks of 20, one separator each, followed
    // by date 311220 and time 1130.
    const QStringList kmx2 = TelegramHint(BuildFrame("0t" + QString(80, '1') + "3112201130")).split("\n\r");
    QCOMPARE(kmx2.count(QString(66, '-')), 4);
    QCOMPARE(kmx2.last(), QString("Uhrzeit: 1130"));
    QCOMPARE(kmx2.at(kmx2.size() - 2), QString("Datum: 311220"));
}

QTEST_APPLESS_MAIN(TestTelegramHint)
#include "tst_TelegramHint.moc"
