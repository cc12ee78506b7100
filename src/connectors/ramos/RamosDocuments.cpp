/*
 * Builds the XML documents sent to RAMOS and reads its answers. Both request builders wrap their
 * order data in Envelope, which adds the declaration and a header with the user name, and fill it
 * through Child and AddLocation. The transaction document first runs the order number through
 * RamosOrderNumber and yields nothing when that fails. Both readers share Read and differ only in
 * the element they look for and the text that counts as success.
 */
#include "RamosDocuments.h"

#include <pugixml.hpp>

#include "ConnectorText.h"

namespace {

// Appends an element whose text is the value as UTF-8; the element is written even when the value
// is empty.
pugi::xml_node Child(pugi::xml_node parent, const char *name, const QString &text)
{
    pugi::xml_node node = parent.append_child(name);
    node.text().set(text.toUtf8().constData());
    return node;
}

// Declaration, envelope with header; returns the body.
pugi::xml_node Envelope(pugi::xml_document &document, const QString &username)
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");
    pugi::xml_node envelope = document.append_child("envelope");
    Child(envelope.append_child("header"), "username", username);
    return envelope.append_child("body");
}

void AddLocation(pugi::xml_node orderdata, const TRamosAccess &access)
{
    Child(orderdata, "ordercompany", access.Company);
    Child(orderdata, "orderbranch", access.Branch);
    Child(orderdata, "orderstock", access.Stock);
}

// Parsed turns true once the body is XML with a root element, whatever that element's name. Value
// stays empty and Success false when body/response/orderdata/<element> is absent. Success compares
// lowercase trimmed text, so " TRUE " counts for ordercheck, while "00" does not count as
// statuscode "0".
TRamosAnswer Read(const QByteArray &body, const char *element, const char *success)
{
    TRamosAnswer answer;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        body.constData(), static_cast<size_t>(body.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !document.document_element())
        return answer;
    answer.Parsed = true;
    const pugi::xml_node node =
        document.document_element().child("body").child("response").child("orderdata").child(element);
    if (!node)
        return answer;
    answer.Value = ElementText(node);
    answer.Success = answer.Value.toLower().trimmed() == QLatin1String(success);
    return answer;
}

} // namespace

// Trimmed text becomes a 64-bit integer printed with at least nine digits: " 4711 " gives
// "000004711". Longer numbers keep all their digits, and "12a" or an empty text give nullopt.
std::optional<QString> RamosOrderNumber(const QString &ordernumber)
{
    bool ok = false;
    const qlonglong value = ordernumber.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QString::asprintf("%.9lld", value);
}

// Fifteen significant digits, so 0.1 comes out as "0.1" and 12.5 as "12.5"; very large volumes can
// come out in exponent form.
QString RamosQuantity(double volume)
{
    return QString::number(volume, 'g', 15).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Here ordernumber comes before the location fields, the reverse of the transaction document; each
// Child call appends, so the order of the calls is the order in the XML.
QByteArray RamosOrderDocument(const TRamosAccess &access, const QString &ordernumber9)
{
    pugi::xml_document document;
    pugi::xml_node orderdata = Envelope(document, access.Username).append_child("request").append_child("orderdata");
    Child(orderdata, "ordernumber", ordernumber9);
    AddLocation(orderdata, access);
    return XmlDocumentBytes(document);
}

std::optional<QByteArray> RamosTransactionDocument(const TRamosAccess &access, const TRamosTransaction &record)
{
    const std::optional<QString> ordernumber = RamosOrderNumber(record.Ordernumber);
    if (!ordernumber)
        return std::nullopt;
    pugi::xml_document document;
    pugi::xml_node orderdata = Envelope(document, access.Username).append_child("transmit").append_child("orderdata");
    AddLocation(orderdata, access);
    Child(orderdata, "ordernumber", *ordernumber);
    Child(orderdata, "quantity", RamosQuantity(record.Volume));
    Child(orderdata, "mechanic", record.Usernumber);
    Child(orderdata, "station", record.KMX);
    // The point gets at least two digits: 3 gives "03" and 12 gives "12".
    Child(orderdata, "device", QString::asprintf("%.2d", record.Point));
    // Date and time are joined by "T", seconds have no fraction, and no time zone is added.
    Child(orderdata, "datetime",
        record.Date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
            + record.Time.toString(QStringLiteral("hh:mm:ss")));
    Child(orderdata, "product", record.Productname);
    return XmlDocumentBytes(document);
}

TRamosAnswer ReadRamosOrderCheck(const QByteArray &body) { return Read(body, "ordercheck", "true"); }

TRamosAnswer ReadRamosTransaction(const QByteArray &body) { return Read(body, "statuscode", "0"); }
