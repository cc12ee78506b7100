// Renders the Transact tab offscreen with a few hundred generated records, to
// look at the grid as a workshop sees it after some weeks:
//   QT_QPA_PLATFORM=offscreen tarvex-dataviewshot <file.png> [record count]
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "DataView.h"
#include "Logger.h"
#include "PageTransact.h"

namespace {

// The table layout the data view reads. Fill writes only some of these columns, so ID is assigned
// automatically and the rest stay NULL.
const char *const DDL =
    "CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ordernumber VARCHAR(20), "
    "Productnumber VARCHAR(5), Productname VARCHAR(30), KMX VARCHAR(5), POINT VARCHAR(5), "
    "SequenceNumber VARCHAR(5), Usernumber VARCHAR(5), Username VARCHAR(30), Volume FLOAT, "
    "Status INTEGER, DispensingDate DATE, DispensingTime TIME, CreateDateTime DATETIME, "
    "Xml VARCHAR(1) NULL, Sparepart VARCHAR(25) NULL, Country VARCHAR(10) NULL, "
    "Region VARCHAR(10) NULL, Dealer VARCHAR(10) NULL, OrderItemID VARCHAR(12) NULL, "
    "OrderStocks FLOAT NULL, RegistrationNo VARCHAR(25) NULL, ChassisNo VARCHAR(25) NULL, "
    "CostCentre VARCHAR(100) NULL)";

void Fill(QSqlDatabase db, int count)
{
    const QStringList names { QStringLiteral("5W-30 Longlife"), QStringLiteral("0W-20 Eco"),
        QStringLiteral("ATF Dexron VI"), QStringLiteral("10W-40 Diesel") };
    QSqlQuery q(db);
    // All inserts are committed together in one transaction.
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, "
                             "Usernumber, Volume, Status, DispensingDate, DispensingTime, Xml) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"));
    // Rows are two hours apart, which makes twelve per day. Starting count/12 days back puts the
    // last row near now: with 300 rows the start is 25 days ago and row 299 falls 598 hours later.
    const QDateTime start = QDateTime::currentDateTime().addDays(-count / 12);
    for (int i = 0; i < count; ++i) {
        const QDateTime at = start.addSecs(qint64(i) * 7200);
        q.addBindValue(QString::number(40012300 + i * 7));
        q.addBindValue(QStringLiteral("%1").arg(10 + i % 4, 3, 10, QLatin1Char('0')));
        q.addBindValue(names.at(i % 4));
        q.addBindValue(QString(QLatin1Char(char('A' + i % 3))));
        q.addBindValue(QString::number(1 + i % 6));
        q.addBindValue(QStringLiteral("%1").arg(1 + i % 9, 3, 10, QLatin1Char('0')));
        // (i*37) % 15 ranges over 0..14, so volumes run from 1.0 to 8.0 in steps of 0.5.
        q.addBindValue(0.5 * (2 + (i * 37) % 15));
        q.addBindValue(at.date().toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(at.time().toString(QStringLiteral("hh:mm:ss")));
        q.addBindValue(i % 5 == 0 ? QStringLiteral("-") : QStringLiteral("T"));
        q.exec();
    }
    db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: tarvex-dataviewshot <file.png> [record count]\n";
        return 2;
    }
    // The default is 300 records. A non-numeric argument converts to 0 and leaves the table empty.
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    // The context's data paths, the settings and log folders and the database file all live in
    // this temporary directory.
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/settings"));
    QDir().mkpath(dir.path() + QStringLiteral("/log"));
    TLogger logger;
    TAppManager manager;
    TAppContext context(logger, manager, TDataPaths::Compute(dir.path(), dir.path()));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(dir.path() + QStringLiteral("/file.db"));
        if (!db.open())
            return 1;
        QSqlQuery(db).exec(QString::fromLatin1(DDL));
        Fill(db, count);
    }
    TDataView view(QLatin1String(QSqlDatabase::defaultConnection));
    TPageTransact page(context, view);
    page.SetDataGrid(true, false);
    page.resize(1000, 640);
    // The widget is laid out and painted as if it were shown, but it is never mapped to a screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    view.SetAutoRefresh(false);
    // Pending layout requests are flushed so that the grab captures the final geometry of the
    // page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The exit code is 0 when the PNG is saved, 1 when saving or opening the database fails, and 2
    // on a usage error.
    return page.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
