/*
 * Polls the dispensing table with a single-shot QTimer for records marked "+" and passes the first
 * one found to the installed handler. Each Tick stops the timer, queries, calls the handler and
 * re-arms the timer itself. The delay is one second when a second record was seen and 30 s
 * otherwise. Start, Stop and Kick only change when the next Tick happens.
 */
#include "TransferTimer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QVariant>

#include "ExchangeText.h"

TTransferTimer::TTransferTimer(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FConnectionName(connectionName)
    , FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    FTimer->setInterval(SLOW_INTERVAL);
    connect(FTimer, &QTimer::timeout, this, &TTransferTimer::Tick);
}

void TTransferTimer::Start()
{
    // A running timer is left alone, so calling Start again does not push the next Tick back.
    if (!FTimer->isActive())
        FTimer->start();
}

void TTransferTimer::Stop() { FTimer->stop(); }

// Restarts even a running timer, so the next Tick comes after 500 ms.
void TTransferTimer::Kick() { FTimer->start(KICK_INTERVAL); }

bool TTransferTimer::Running() const { return FTimer->isActive(); }

int TTransferTimer::Interval() const { return FTimer->interval(); }

void TTransferTimer::Tick()
{
    FTimer->stop();
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    QSqlQuery query(db);
    // LIMIT 2 fetches at most two rows. Only the first is handled; the second only shows that more
    // records wait.
    query.prepare(QStringLiteral("SELECT * FROM T_DISPENSING_DATA WHERE Xml = :Xml Limit 2 OFFSET 0;"));
    query.bindValue(QStringLiteral(":Xml"), QStringLiteral("+"));
    int found = 0;
    QSqlRecord first;
    // When the connection is closed or the query fails, found stays 0 and the slow interval is
    // used.
    if (db.isOpen() && query.exec())
        while (query.next()) {
            if (found == 0)
                first = query.record();
            ++found;
        }
    query.finish();
    if (found > 0 && FHandler) {
        TDispensingRecord record = TDispensingRecord::FromSqlRecord(first);
        // A Region that is not a number is passed as counter 4.
        FHandler(record, IntegerOr(record.Region, 4));
    }
    // found == 2 gives 1 s; 0 or 1 record gives 30 s.
    FTimer->start(found == 2 ? FAST_INTERVAL : SLOW_INTERVAL);
}
