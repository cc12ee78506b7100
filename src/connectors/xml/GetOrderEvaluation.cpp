/*
 * Decides from a GetOrder answer whether an order releases the requested spare part. DebugStr
 * names the last check reached: order number, "Normal" action, New or Active status, then the
 * first matching item with a parsable stocks value and an ID. Without an ORDER node, the EXCEPTION
 * error or a parse note goes to DebugMessages instead.
 */
#include "GetOrderEvaluation.h"

#include <QLocale>

#include "XmlAnswer.h"

namespace {

// Uses the C locale with two decimals whatever the system locale is, e.g. 7.5 gives "7.50".
QString Fixed2(double value) { return QLocale::c().toString(value, 'f', 2); }

void ReadException(const TXmlAnswer &answer, TGetOrderVerdict &verdict)
{
    const pugi::xml_node error = answer.FirstNode("/MESSAGE/EXCEPTION/ERROR");
    if (!error) {
        verdict.DebugMessages.append(answer.Parsed() ? QStringLiteral("No ORDER and no EXCEPTION in the answer")
                                                     : QStringLiteral("Answer is no XML: ") + answer.ParseError());
        return;
    }
    QString text;
    bool exists = false;
    // CODE and TEXT are each added only when their element exists; with neither, an empty message
    // is appended.
    const QString code = TXmlAnswer::ChildText(error, "CODE", &exists);
    if (exists)
        text = QStringLiteral("CODE=") + code;
    const QString message = TXmlAnswer::ChildText(error, "TEXT", &exists);
    if (exists)
        text += QStringLiteral("  ERROR=") + message;
    verdict.DebugMessages.append(text.trimmed());
}

} // namespace

TGetOrderVerdict EvaluateGetOrder(const QString &answerText, const TGetOrderQuestion &q)
{
    TGetOrderVerdict verdict;
    // The default text covers a missing order or a wrong order number; each later check sets
    // DebugStr before it can fail, so a rejected verdict names the check that stopped it.
    verdict.DebugStr = q.Prefix + q.Mid + QStringLiteral("Order [") + q.Order + QStringLiteral("] check FALSE");
    TXmlAnswer answer;
    answer.Parse(answerText);
    const pugi::xml_node order = answer.FirstNode("/MESSAGE/RESULT/RESPONSE/DATA/ORDER");
    if (!order) {
        ReadException(answer, verdict);
        return verdict;
    }
    // This is an exact string comparison; q.Order must already be in the DMS's form without
    // leading zeros.
    if (TXmlAnswer::ChildText(order, "ORDER_NO") != q.Order)
        return verdict;
    verdict.DebugStr = q.Prefix + q.Mid + QStringLiteral("Order Type <> Normal");
    if (TXmlAnswer::PathValue(order, "ORDER_TYPE/@ACTION") != QLatin1String("Normal"))
        return verdict;
    const QString status = TXmlAnswer::ChildText(order, "ORDER_STATUS");
    if (status != QLatin1String("New") && status != QLatin1String("Active")) {
        verdict.DebugStr = q.Prefix + q.Mid + QStringLiteral("Order Status <> New or Active");
        return verdict;
    }
    verdict.DebugStr = q.Prefix + q.Mid + QStringLiteral("Sparepart <> Quality [") + q.SparePart + QLatin1Char(']');
    // The spare part is a value of the query, never part of its text.
    pugi::xpath_variable_set variables;
    variables.set("sp", q.SparePart.toUtf8().constData());
    const pugi::xpath_node_set items =
        answer.AllNodes("/MESSAGE/RESULT/RESPONSE/DATA/ORDER_ITEM[SPAREPART/SPAREPART_NO=$sp]", &variables);
    for (const pugi::xpath_node &item : items) {
        const QString itemId = TXmlAnswer::ChildText(item.node(), "ORDER_ITEM_ID");
        bool exists = false;
        // A missing ORDER stocks entry counts as "0" ordered rather than skipping the item.
        QString stocks = TXmlAnswer::PathValue(item.node(), "SPAREPART/STOCKS[@TYPE=\"ORDER\"]", &exists);
        if (!exists)
            stocks = QStringLiteral("0");
        bool ok = false;
        const double ordered = QLocale::c().toDouble(stocks.trimmed(), &ok);
        if (!ok) {
            verdict.DebugMessages.append(
                QLatin1Char('\'') + stocks + QStringLiteral("' is not a valid floating point value"));
            continue;
        }
        // Stocks are parsed before the ID check, so an invalid value is reported even for an item
        // without ID.
        if (itemId.isEmpty())
            continue;
        bool released = true;
        // Only VaudisPro compares quantities: 7.50 ordered against a request of 10 fails with
        // "Order 7.50 < Request 10.00" and the next item is tried. Other software releases the
        // first usable item.
        if (q.Software == pVaudisPro) {
            verdict.DebugStr = q.Prefix + q.Mid + QStringLiteral("Order ") + Fixed2(ordered)
                + QStringLiteral(" < Request ") + Fixed2(q.Menge);
            released = ordered >= q.Menge;
        }
        if (released) {
            verdict.Released = true;
            verdict.OrderItemId = itemId;
            verdict.StocksOrder = ordered;
            return verdict;
        }
    }
    return verdict;
}

QString GetOrderTestAnswer(const QString &order)
{
    // Only the order number varies; HTML escaping keeps characters like < or & from breaking the
    // XML, and %1 fills the attribute and element alike.
    return QStringLiteral(
        "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\"><RESULT>"
        "<RESPONSE NAME=\"GetOrder\" DTD=\"WorkshopOrder\" VERSION=\"1.4.1.0\"><DATA>"
        "<ORDER OID=\"%1\"><ORDER_NO>%1</ORDER_NO><ORDER_TYPE TYPE=\"Normal\" ACTION=\"Normal\"/>"
        "<ORDER_STATUS>Active</ORDER_STATUS>"
        "<CUSTOMER><CUSTOMER_NO>4711</CUSTOMER_NO><NAME>Mustermann</NAME></CUSTOMER>"
        "<VEHICLE><LICENSE_PLATE>AB-CD 123</LICENSE_PLATE><VIN>WVWZZZ1JZXW000001</VIN></VEHICLE>"
        "<AMOUNTS><NET>100.00</NET><GROSS>119.00</GROSS></AMOUNTS><INVOICE_TEXT>Inspection</INVOICE_TEXT></ORDER>"
        "<ORDER_ITEM ORDER_NO=\"%1\"><ORDER_ITEM_ID>1</ORDER_ITEM_ID>"
        "<SPAREPART><SPAREPART_NO>10-W-40</SPAREPART_NO><STOCKS TYPE=\"ORDER\">7.50</STOCKS>"
        "<STOCKS TYPE=\"ACTUAL\">100.00</STOCKS><STORE>1</STORE></SPAREPART></ORDER_ITEM>"
        "</DATA></RESPONSE></RESULT></MESSAGE>")
        .arg(order.toHtmlEscaped());
}
