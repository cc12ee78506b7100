/*
 * Builds and runs paged reads of T_DISPENSING_DATA. The filter becomes a WHERE clause whose
 * placeholders Bind fills in exactly the same cases. A cursor of date and ID continues a read
 * after the last row of the previous page, and an optional second query counts every record of the
 * filter.
 */
#include "RecordQuery.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "DeliveryCondition.h"
#include "ReportQuery.h"

// The text form is the date text, an underscore and the ID; Parse reads it back.
QString TRecordCursor::Text() const { return DateText(Date) + QLatin1Char('_') + QString::number(Id); }

std::optional<TRecordCursor> TRecordCursor::Parse(const QString &text)
{
    // Up to 18 digits always fit in a qint64. The date check also rejects forms the pattern lets
    // through, such as month 13.
    static const QRegularExpression FORM(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})_(\\d{1,18})$"));
    const QRegularExpressionMatch match = FORM.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    TRecordCursor cursor;
    cursor.Date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    bool ok = false;
    cursor.Id = match.captured(2).toLongLong(&ok);
    if (!cursor.Date.isValid() || !ok)
        return std::nullopt;
    return cursor;
}

TRecordQuery::TRecordQuery(const TRecordFilter &filter, TSoftware software)
    : FFilter(filter)
    , FSoftware(software)
{
    // A state outside 0 to DELIVERY_STATE_COUNT - 1, or one DeliveryCondition gives no text for,
    // leaves the condition empty. StateApplies then returns false, and Where adds no state
    // condition.
    if (FFilter.State >= 0 && FFilter.State < DELIVERY_STATE_COUNT)
        FStateCondition = DeliveryCondition(software, static_cast<TDeliveryState>(FFilter.State));
}

bool TRecordQuery::StateApplies() const { return FFilter.State < 0 || !FStateCondition.isEmpty(); }

QString TRecordQuery::Where(bool afterCursor) const
{
    QStringList parts;
    if (FFilter.From.isValid())
        parts << QStringLiteral("DispensingDate >= :FROM");
    if (FFilter.To.isValid())
        parts << QStringLiteral("DispensingDate <= :TO");
    if (!FFilter.Order.isEmpty())
        parts << QStringLiteral("Ordernumber = :ORDER");
    if (!FFilter.Product.isEmpty())
        parts << QStringLiteral("Productnumber = :PRODUCT");
    if (!FFilter.Kmx.isEmpty())
        parts << QStringLiteral("KMX = :KMX");
    if (FFilter.Point > 0)
        parts << QStringLiteral("POINT = :POINT");
    // The condition is the program's own text for the chosen state.
    if (!FStateCondition.isEmpty())
        parts << QLatin1Char('(') + FStateCondition + QLatin1Char(')');
    // The row-value comparison follows the descending order on date and then ID, so the next page
    // starts strictly after the cursor's row, even among records of the same day.
    if (afterCursor)
        parts << QStringLiteral("(DispensingDate, ID) < (:AFTER_DATE, :AFTER_ID)");
    // Without any condition the string is empty, so the statement has no WHERE at all.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString TRecordQuery::SelectSql(bool afterCursor) const
{
    return QStringLiteral("SELECT ID, Ordernumber, CostCentre, Productnumber, Productname, KMX, POINT, Usernumber, "
                          "Username, Volume, DispensingDate, DispensingTime, %1 AS DeliveryState "
                          "FROM T_DISPENSING_DATA%2 ORDER BY DispensingDate DESC, ID DESC LIMIT :LIMIT")
        .arg(DeliveryStateExpression(FSoftware), Where(afterCursor));
}

QString TRecordQuery::CountSql() const
{
    // The count ignores the cursor, so it covers the whole filter rather than what remains after a
    // page.
    return QStringLiteral("SELECT COUNT(*) FROM T_DISPENSING_DATA") + Where(false);
}

void TRecordQuery::Bind(QSqlQuery &query) const
{
    // The same conditions as Where: QSqlQuery refuses a placeholder the
    // statement does not hold.
    if (FFilter.From.isValid())
        query.bindValue(QStringLiteral(":FROM"), DateText(FFilter.From));
    if (FFilter.To.isValid())
        query.bindValue(QStringLiteral(":TO"), DateText(FFilter.To));
    if (!FFilter.Order.isEmpty())
        query.bindValue(QStringLiteral(":ORDER"), FFilter.Order);
    if (!FFilter.Product.isEmpty())
        query.bindValue(QStringLiteral(":PRODUCT"), FFilter.Product);
    if (!FFilter.Kmx.isEmpty())
        query.bindValue(QStringLiteral(":KMX"), FFilter.Kmx);
    // POINT is stored as text.
    if (FFilter.Point > 0)
        query.bindValue(QStringLiteral(":POINT"), QString::number(FFilter.Point));
}

TRecordPage TRecordQuery::Read(
    const QSqlDatabase &db, const std::optional<TRecordCursor> &after, int limit, bool count) const
{
    TRecordPage page;
    // For example, a limit of 0 becomes 1 and a limit of 9000 becomes 5000.
    limit = qBound(1, limit, MAX_PAGE);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(SelectSql(after.has_value()))) {
        page.Error = query.lastError().text();
        return page;
    }
    Bind(query);
    // Cursor and limit are bound here rather than in Bind, because the count statement holds
    // neither placeholder.
    if (after) {
        query.bindValue(QStringLiteral(":AFTER_DATE"), DateText(after->Date));
        query.bindValue(QStringLiteral(":AFTER_ID"), after->Id);
    }
    // One more than asked tells whether another page follows.
    query.bindValue(QStringLiteral(":LIMIT"), limit + 1);
    if (!query.exec()) {
        page.Error = query.lastError().text();
        return page;
    }
    while (query.next()) {
        // With limit 50, a 51st row stops the loop: the 50 kept rows are returned and Next points
        // at the 50th. Exactly 50 rows leave Next unset.
        if (page.Rows.size() == limit) {
            const QSqlRecord &last = page.Rows.constLast();
            page.Next = TRecordCursor { QDate::fromString(last.value(QStringLiteral("DispensingDate")).toString(),
                                            QStringLiteral("yyyy-MM-dd")),
                last.value(QStringLiteral("ID")).toLongLong() };
            break;
        }
        page.Rows.append(query.record());
    }
    // Releases the result set before the count query runs on the same connection.
    query.finish();
    if (count) {
        QSqlQuery counter(db);
        if (!counter.prepare(CountSql())) {
            page.Error = counter.lastError().text();
            return page;
        }
        Bind(counter);
        // A failed count returns with Ok false, though Rows already hold the page.
        if (!counter.exec() || !counter.next()) {
            page.Error = counter.lastError().text();
            return page;
        }
        page.Total = counter.value(0).toLongLong();
    }
    page.Ok = true;
    return page;
}
