/*
 * Builds the reply bodies that the stub web services return in the connector tests. RequestValue
 * pulls one element's text out of a request, and MaximoResponder uses it to echo the asked-for
 * WONUM back through MaximoAnswer. The DRACAR+ answers share one SOAP envelope built by
 * DracarEnvelope, while RAMOS answers are a single plain envelope with one order-data element.
 */
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include "StubWebService.h"

// Answers of the Maximo, DRACAR+ and RAMOS services for the connector tests,
// built the way each service shapes them.

// The text of the first element with the given (local) name in a request.
inline QString RequestValue(const QByteArray &body, const QString &name)
{
    // The pattern allows an optional namespace prefix and attributes, and only matches an element
    // whose content is plain text. For example, "<max:WONUM>12</max:WONUM>" yields "12". No match
    // yields an empty string.
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1(?:\\s[^>]*)?>([^<]*)</").arg(name));
    return re.match(QString::fromUtf8(body)).captured(1);
}

// Maximo QueryEAMWOResponse with one work order.
inline QByteArray MaximoAnswer(const QString &wonum, const QString &statusCheck, const QString &costObj = "4711000")
{
    // arg with three values fills %1, %2 and %3 in a single pass, by number rather than by
    // position in the text, so a value that itself contains "%2" is not replaced again.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                          "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<soapenv:Body><max:QueryEAMWOResponse xmlns:max=\"http://www.ibm.com/maximo\">"
                          "<max:EAMWOSet><max:WORKORDER>"
                          "<max:ZUE_STATUSCHECKWO>%2</max:ZUE_STATUSCHECKWO><max:WONUM>%1</max:WONUM>"
                          "<max:SAP_AAC>K</max:SAP_AAC><max:SAP_COSTOBJ>%3</max:SAP_COSTOBJ>"
                          "<max:STATUSDATE>2024-01-02T10:00:00+01:00</max:STATUSDATE>"
                          "</max:WORKORDER></max:EAMWOSet></max:QueryEAMWOResponse></soapenv:Body>"
                          "</soapenv:Envelope>")
        .arg(wonum, statusCheck, costObj)
        .toUtf8();
}

// A Maximo service that knows one set of work orders: it answers the WONUM
// asked for with the given status check.
inline std::function<QByteArray(const TStubWebService::TRequest &)> MaximoResponder(const QString &statusCheck)
{
    // The status check is fixed when the responder is made; each request gets back its own WONUM,
    // or an empty one if the request has none.
    return [statusCheck](
               const TStubWebService::TRequest &r) { return MaximoAnswer(RequestValue(r.Body, "WONUM"), statusCheck); };
}

inline QByteArray DracarEnvelope(const QString &header, const QString &body)
{
    // The header and body fragments are inserted as they are, not escaped, so callers pass
    // ready-made XML.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                          "<soap:Header><AdpHeader xmlns=\"http://tempuri.org/\">%1</AdpHeader></soap:Header>"
                          "<soap:Body>%2</soap:Body></soap:Envelope>")
        .arg(header, body)
        .toUtf8();
}

inline QByteArray DracarCheckAnswer(const QString &result)
{
    // Status code, message and provider are sent as empty elements, unlike a transact answer.
    return DracarEnvelope(QStringLiteral("<User>u</User><StatusCode/><StatusMessage/><StatusProvider/>"),
        QStringLiteral("<CheckOpenOrderResponse xmlns=\"http://tempuri.org/\"><CheckOpenOrderResult>%1"
                       "</CheckOpenOrderResult></CheckOpenOrderResponse>")
            .arg(result));
}

// The header carries the given status code and message; the body result defaults to "ok".
inline QByteArray DracarTransactAnswer(const QString &code, const QString &message, const QString &result = "ok")
{
    return DracarEnvelope(QStringLiteral("<User>u</User><StatusCode>%1</StatusCode><StatusMessage>%2</StatusMessage>"
                                         "<StatusProvider/>")
                              .arg(code, message),
        QStringLiteral("<TransactResponse xmlns=\"http://tempuri.org/\"><TransactResult>%1</TransactResult>"
                       "</TransactResponse>")
            .arg(result));
}

inline QByteArray RamosAnswer(const QString &element, const QString &value)
{
    // %1 appears twice, so one element name builds both the opening and the closing tag.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><envelope><header><username>u</username>"
                          "</header><body><response><orderdata><%1>%2</%1></orderdata></response></body></envelope>")
        .arg(element, value)
        .toUtf8();
}
