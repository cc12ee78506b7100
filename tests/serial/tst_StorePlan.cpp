// The per-order look-ups and the data view's range must be answered through
// the index that fits them, on a database as the installation lays it out
// (no statistics): a look-up through the wrong index walks a whole day of
// records, or the whole table, for every finished dispensing.
#include <memory>
#include <sqlite3.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "DataQuery.h"
#include "DispensingStore.h"

// Builds the installation's schema in a new SQLite file for each test and checks, through EXPLAIN
// QUERY PLAN, which index each statement uses.
class TestStorePlan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void UsesIndex_data();
    void UsesIndex();

private:
    QString Plan(const QString &sql);

    std::unique_ptr<QTemporaryDir> FDir;
    sqlite3 *FDb = nullptr;
};

void TestStorePlan::init()
{
    // TARVEX_SOURCE_DIR must point at the source tree. Without it the path is wrong and the open
    // fails, showing the file name.
    const QString source = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TARVEX_SOURCE_DIR"));
    QFile script(source + QStringLiteral("/data/database/file.sql"));
    QVERIFY2(script.open(QIODevice::ReadOnly), qPrintable(script.fileName()));
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(sqlite3_open(QFile::encodeName(FDir->filePath(QStringLiteral("file.db"))).constData(), &FDb) == SQLITE_OK);
    char *message = nullptr;
    // sqlite3_exec runs each statement of the script in turn. Its error text is copied before
    // sqlite3_free releases it.
    const int rc = sqlite3_exec(FDb, script.readAll().constData(), nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text));
}

void TestStorePlan::cleanup()
{
    sqlite3_close(FDb);
    FDb = nullptr;
    FDir.reset();
}

// Prefixes the statement with EXPLAIN QUERY PLAN and joins the detail column (3) of every plan row
// with '; '. A prepare failure returns the error text, which names no index, so the test fails and
// shows why.
QString TestStorePlan::Plan(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = "EXPLAIN QUERY PLAN " + sql.toUtf8();
    if (sqlite3_prepare_v2(FDb, text.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("prepare failed: ") + QString::fromUtf8(sqlite3_errmsg(FDb));
    QStringList steps;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        steps << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return steps.join(QStringLiteral("; "));
}

void TestStorePlan::UsesIndex_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");
    const QString byOrder = QStringLiteral("USING INDEX IX_DISPENSING_ORDERNUMBER (Ordernumber=?)");
    QTest::newRow("duplicate check") << TDispensingStore::DuplicateSql() << byOrder;
    QTest::newRow("position duplicate check") << TDispensingStore::PositionDuplicateSql() << byOrder;
    QTest::newRow("stored litres of an order") << TDispensingStore::StoredVolumeSql() << byOrder;
    TDataQuery range;
    // The data view's closing-range query is built the same way the view builds it.
    range.Build(QLatin1String(TDataQuery::CLOSING_RANGE));
    QTest::newRow("data view date range") << range.Text() << QStringLiteral("USING INDEX IX_DISPENSING_DATE");
}

void TestStorePlan::UsesIndex()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    const QString plan = Plan(sql);
    QVERIFY2(plan.contains(index), qPrintable(plan));
    // A plan can name the index in one step and still scan the table in another, so a full scan is
    // ruled out separately.
    QVERIFY2(!plan.contains(QStringLiteral("SCAN T_DISPENSING_DATA")), qPrintable(plan));
}

QTEST_GUILESS_MAIN(TestStorePlan)
#include "tst_StorePlan.moc"
