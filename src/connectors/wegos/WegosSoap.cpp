/*
 * Builds the SOAP request bodies of the three WEGOS RFC functions as text and reads their answers
 * with pugixml. Envelope wraps the content in a urn-prefixed function element. Element writes only
 * optionals that hold a value, with the text escaped. All three parsers go through Load, which
 * rejects empty or unparsable bodies, SOAP faults and answers without the expected response
 * element. Fields are then picked by local name, whatever namespace prefix the server uses.
 * CheckReleased and ImportBooked turn EV_SUCCESS into a yes or no.
 */
#include "WegosSoap.h"

#include <pugixml.hpp>

#include <QLocale>

#include "WegosSettings.h"

namespace WegosSoap {

namespace {

    // For example, "A&B" is written as "A&amp;B", so values cannot break the XML.
    QString Escape(const QString &text) { return text.toHtmlEscaped(); }

    QString Element(const char *name, const std::optional<QString> &value)
    {
        // A missing value writes nothing, while an empty value writes "<X></X>".
        if (!value)
            return QString();
        const QString n = QLatin1String(name);
        return QLatin1Char('<') + n + QLatin1Char('>') + Escape(*value) + QStringLiteral("</") + n + QLatin1Char('>');
    }

    QByteArray Envelope(const QString &function, const QString &content)
    {
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                               "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                               "<urn:")
            + function + QStringLiteral(" xmlns:urn=\"") + RFC_NAMESPACE + QStringLiteral("\">") + content
            + QStringLiteral("</urn:") + function + QStringLiteral("></soap:Body></soap:Envelope>"))
            .toUtf8();
    }

    // The first element of that local name below the SOAP body.
    pugi::xml_node Find(const pugi::xml_node &root, const char *localName)
    {
        // The local-name() test ignores prefixes, so "n0:EV_SUCCESS" matches. The search covers
        // all descendants and returns the first match in document order.
        const std::string query = std::string(".//*[local-name()='") + localName + "']";
        return root.select_node(query.c_str()).node();
    }

    QString Text(const pugi::xml_node &node) { return QString::fromUtf8(node.child_value()); }

    // Parses and finds the response element; a fault or anything else fails.
    bool Load(pugi::xml_document &doc, const QByteArray &body, const char *response, TWegosAnswer &answer,
        pugi::xml_node &node)
    {
        if (body.isEmpty() || !doc.load_buffer(body.constData(), size_t(body.size()))) {
            answer.Fault = QStringLiteral("no SOAP answer");
            return false;
        }
        // A fault is checked before the response, so a body that has both counts as failed.
        if (const pugi::xml_node fault = Find(doc, "Fault")) {
            // A fault without a faultstring leaves only the prefix, because a missing node reads
            // as empty text.
            answer.Fault = QStringLiteral("SOAP fault: ") + Text(Find(fault, "faultstring"));
            return false;
        }
        node = Find(doc, response);
        if (!node) {
            answer.Fault = QStringLiteral("answer without ") + QLatin1String(response);
            return false;
        }
        // Ok is set only here, after the response element was found.
        answer.Ok = true;
        return true;
    }

} // namespace

QByteArray CheckOpenOrd(const QString &vbeln, const std::optional<QString> &job)
{
    // IV_JOB comes before IV_VBELN; a job without a value writes no IV_JOB element.
    return Envelope(CHECK_OPEN_ORD, Element("IV_JOB", job) + Element("IV_VBELN", vbeln));
}

QByteArray ImportPos(const QList<TWegosOilPosition> &items)
{
    // An empty item list still sends an empty IT_OIL_POSITIONS element.
    QString content = QStringLiteral("<IT_OIL_POSITIONS>");
    for (const TWegosOilPosition &i : items) {
        content += QStringLiteral("<item>") + Element("VBELN", i.VBELN) + Element("JOBNR", i.JOBNR)
            + Element("POSNR", i.POSNR) + Element("MATNR", i.MATNR) + Element("AMOUNT", i.AMOUNT)
            + Element("UNIT", i.UNIT) + Element("PERSNO", i.PERSNO) + Element("TO_ORDER_DATE", i.TO_ORDER_DATE)
            + Element("TO_ORDER_TIME", i.TO_ORDER_TIME) + Element("FREETEXT", i.FREETEXT) + QStringLiteral("</item>");
    }
    content += QStringLiteral("</IT_OIL_POSITIONS>");
    return Envelope(IMPORT_POS, content);
}

QByteArray OpenOrders(const QString &werks) { return Envelope(OPEN_ORDERS, Element("IV_WERKS", werks)); }

TWegosOilPosition ImportItem(const TWEGOS_Data &data, const TWEGOSSettings &settings)
{
    TWegosOilPosition item;
    item.VBELN = data.VBELN;
    // A switched-off field is given an empty QString, not left unset, so its element is sent empty
    // rather than left out.
    item.JOBNR = settings.transmit_Pos ? data.JOBNR : QString();
    item.POSNR = data.POSNR;
    item.MATNR = data.MATNR;
    item.FREETEXT = data.FREETEXT;
    item.PERSNO = settings.SendMechanicNo ? data.PERSNO : QString();
    item.TO_ORDER_DATE = data.Datum.toString(QStringLiteral("yyyyMMdd"));
    item.TO_ORDER_TIME = data.Uhrzeit.toString(QStringLiteral("hhmmss"));
    item.UNIT = data.UNIT_;
    // The C locale always gives a decimal point: 12.5 becomes "12.50" whatever the system locale
    // is.
    item.AMOUNT = QLocale::c().toString(data.AMOUNT, 'f', 2);
    return item;
}

TWegosAnswer ParseCheckOpenOrd(const QByteArray &body)
{
    TWegosAnswer answer;
    pugi::xml_document doc;
    pugi::xml_node node;
    if (Load(doc, body, "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD.Response", answer, node)) {
        answer.EV_SUCCESS = Text(Find(node, "EV_SUCCESS"));
        answer.EV_VBELN = Text(Find(node, "EV_VBELN"));
    }
    return answer;
}

TWegosAnswer ParseImportPos(const QByteArray &body)
{
    TWegosAnswer answer;
    pugi::xml_document doc;
    pugi::xml_node node;
    if (Load(doc, body, "_-WEGOS_-RFC_OIL_IMPORT_POS.Response", answer, node))
        answer.EV_SUCCESS = Text(Find(node, "EV_SUCCESS"));
    return answer;
}

TWegosAnswer ParseOpenOrders(const QByteArray &body)
{
    TWegosAnswer answer;
    pugi::xml_document doc;
    pugi::xml_node node;
    if (!Load(doc, body, "_-WEGOS_-RFC_OIL_OPEN_ORDERS.Response", answer, node))
        return answer;
    if (const pugi::xml_node list = Find(node, "ET_OPEN_ORDERS")) {
        for (const pugi::xml_node item : list.children()) {
            // Only children whose name ends in "item" count, so "item" and "n0:item" are read and
            // other children are skipped. A missing VBELN or JOBNR reads as empty.
            if (QLatin1String(item.name()).endsWith(QLatin1String("item")))
                answer.OpenOrders.append({ Text(Find(item, "VBELN")), Text(Find(item, "JOBNR")) });
        }
    }
    return answer;
}

bool CheckReleased(const TWegosAnswer &answer)
{
    // For example, " TRUE " gives true, while "X" or an empty text gives false.
    return answer.Ok && answer.EV_SUCCESS.trimmed().toLower() == QLatin1String("true");
}

bool ImportBooked(const TWegosAnswer &answer)
{
    // The same rule as the check: trimmed, compared without case, and never true for an answer
    // that is not Ok.
    return answer.Ok && answer.EV_SUCCESS.trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

} // namespace WegosSoap
