/*
 * Sends one stored dispensing to the transaction URL and records the outcome in its row. Execute
 * reads the row by ID on the dispensing connection and builds the document. OnAnswer turns the
 * status code into a new Xml flag and attempt count, which Update writes to the Xml and Region
 * columns. RecordsChanged follows each of these writes so the views reload.
 */
#include "RamosTransactionJob.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "AppContext.h"
#include "DispensingRecord.h"
#include "Logger.h"

namespace {

// Counts of 1 to 3 after a failed answer give "+", and 4 and up give "?".
constexpr int GIVE_UP_AFTER = 3;

} // namespace

TRamosTransactionJob::TRamosTransactionJob(
    const TRamosJobEnv &env, const TRamosTransactionInput &input, QObject *parent)
    : TRamosJob(env, input.Url, input.Username, input.Pwd, input.Company, input.Branch, input.Stock, parent)
    , FID(input.Id)
    , FCounter(input.Counter)
{
}

void TRamosTransactionJob::Execute()
{
    // The false argument means the named connection is used as it is and is not opened here.
    QSqlQuery query(QSqlDatabase::database(FEnv.ConnectionName, false));
    query.prepare(QStringLiteral("SELECT * FROM T_DISPENSING_DATA WHERE ID = :ID"));
    query.bindValue(QStringLiteral(":ID"), FID);
    // A missing or unreadable row ends the job without an update or RecordsChanged.
    if (!query.exec() || !query.next()) {
        FEnv.Context.Logger().Warning(QStringLiteral("RAMOS: record ") + QString::number(FID)
            + QStringLiteral(" not readable ") + query.lastError().text());
        End();
        return;
    }
    const TDispensingRecord record = TDispensingRecord::FromSqlRecord(query.record());
    // Finished before Update runs another query on the same connection.
    query.finish();
    const TRamosTransaction transaction { record.Ordernumber, record.Volume, record.Usernumber, record.KMX,
        record.POINT, record.DispensingDate, record.DispensingTime, record.Productname };
    const std::optional<QByteArray> document = RamosTransactionDocument(Access(), transaction);
    if (!document) {
        // RAMOS cannot take it; left waiting it would be picked first by
        // every tick and hold back every record after it.
        FEnv.Context.Logger().Error(QStringLiteral("Odernummber not a Integer ") + record.Ordernumber);
        // Marked "?" with the Region it already had, so the attempt count stays unchanged.
        Update(QStringLiteral("?"), record.Region);
        emit RecordsChanged();
        End();
        return;
    }
    SendXmlRequest(*document);
}

void TRamosTransactionJob::OnAnswer(const QByteArray &body)
{
    const TRamosAnswer answer = ReadRamosTransaction(body);
    // When the answer is no XML, it is not counted and the row stays as it was.
    if (!answer.Parsed) {
        Warn(QStringLiteral("RAMOS: answer is no XML"));
        End();
        return;
    }
    // Each parsed answer is one attempt. Example: counter 0 and a failure give 1 and "+"; counter
    // 3 and a failure give 4, which is above 3, so "?". A success stores "d" together with the
    // raised count.
    ++FCounter;
    const QString xml = answer.Success ? QStringLiteral("d")
        : FCounter > GIVE_UP_AFTER     ? QStringLiteral("?")
                                       : QStringLiteral("+");
    Update(xml, QString::number(FCounter));
    emit RecordsChanged();
    End();
}

bool TRamosTransactionJob::Update(const QString &xml, const QString &region)
{
    QSqlQuery query(QSqlDatabase::database(FEnv.ConnectionName, false));
    query.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml, Region = :Region WHERE ID = :ID"));
    query.bindValue(QStringLiteral(":Xml"), xml);
    query.bindValue(QStringLiteral(":Region"), region);
    query.bindValue(QStringLiteral(":ID"), FID);
    if (query.exec())
        return true;
    // The SQL error is written through WriteErrorMessageToIniFile; both callers ignore the result
    // and still emit RecordsChanged.
    FEnv.Context.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + query.lastError().text());
    return false;
}
