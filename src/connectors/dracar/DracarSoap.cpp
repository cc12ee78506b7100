/*
 * Builds the DRACAR+ SOAP 1.1 documents with pugixml. Every request and test answer starts from
 * Envelope, which writes the declaration, the envelope with its namespace prefixes and the
 * AdpHeader, then returns the body. Operation puts one element in the service namespace into that
 * body. XmlDocumentBytes turns the finished document into the bytes that are sent or evaluated.
 */
#include "DracarSoap.h"

#include <pugixml.hpp>

#include "ConnectorText.h"

namespace {

const char *const SOAP_NS = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const XSI_NS = "http://www.w3.org/2001/XMLSchema-instance";
const char *const XSD_NS = "http://www.w3.org/2001/XMLSchema";

// Appends an element with the text as UTF-8; an empty text still leaves the element in the
// document.
pugi::xml_node Child(pugi::xml_node parent, const char *name, const QString &text = {})
{
    pugi::xml_node node = parent.append_child(name);
    node.text().set(text.toUtf8().constData());
    return node;
}

void InNamespace(pugi::xml_node node, const QString &serviceNamespace)
{
    // A default xmlns, so the element and its unprefixed children belong to the service namespace.
    node.append_attribute("xmlns").set_value(serviceNamespace.toUtf8().constData());
}

// Declaration, envelope and header; returns the body.
pugi::xml_node Envelope(pugi::xml_document &document, const QString &serviceNamespace, const QString &user,
    const QString &statusCode = {}, const QString &statusMessage = {})
{
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("utf-8");
    pugi::xml_node envelope = document.append_child("soap:Envelope");
    envelope.append_attribute("xmlns:soap").set_value(SOAP_NS);
    envelope.append_attribute("xmlns:xsi").set_value(XSI_NS);
    envelope.append_attribute("xmlns:xsd").set_value(XSD_NS);
    pugi::xml_node header = envelope.append_child("soap:Header").append_child("AdpHeader");
    InNamespace(header, serviceNamespace);
    Child(header, "User", user);
    // StatusCode and StatusMessage stay empty in requests; only the Transact test answer fills
    // them.
    Child(header, "StatusCode", statusCode);
    Child(header, "StatusMessage", statusMessage);
    Child(header, "StatusProvider");
    return envelope.append_child("soap:Body");
}

pugi::xml_node Operation(pugi::xml_node body, const char *name, const QString &serviceNamespace)
{
    pugi::xml_node operation = body.append_child(name);
    InNamespace(operation, serviceNamespace);
    return operation;
}

} // namespace

QByteArray DracarCheckDocument(const QString &serviceNamespace, const QString &user, const QString &orderNo)
{
    pugi::xml_document document;
    Child(
        Operation(Envelope(document, serviceNamespace, user), "CheckOpenOrder", serviceNamespace), "orderNo", orderNo);
    return XmlDocumentBytes(document);
}

QByteArray DracarTransactDocument(
    const QString &serviceNamespace, const QString &user, const TDracarTransaction &transaction)
{
    pugi::xml_document document;
    pugi::xml_node trans =
        Operation(Envelope(document, serviceNamespace, user), "Transact", serviceNamespace).append_child("trans");
    Child(trans, "OrderNo", transaction.OrderNo);
    Child(trans, "MechanicNo", transaction.MechanicNo);
    Child(trans, "PartNo", transaction.PartNo);
    Child(trans, "Quantity", transaction.Quantity);
    return XmlDocumentBytes(document);
}

QString DracarSoapAction(const QString &serviceNamespace, const QString &operation)
{
    // Nothing is inserted between namespace and operation, so the namespace needs its own trailing
    // separator: "urn:svc/" and "Transact" give "urn:svc/Transact" in quotes.
    return QLatin1Char('"') + serviceNamespace + operation + QLatin1Char('"');
}

QByteArray DracarCheckTestAnswer(const QString &serviceNamespace, const QString &user)
{
    pugi::xml_document document;
    Child(Operation(Envelope(document, serviceNamespace, user), "CheckOpenOrderResponse", serviceNamespace),
        "CheckOpenOrderResult", QStringLiteral("True"));
    return XmlDocumentBytes(document);
}

QByteArray DracarTransactTestAnswer(const QString &serviceNamespace, const QString &user, const QString &orderNo)
{
    pugi::xml_document document;
    pugi::xml_node body =
        Envelope(document, serviceNamespace, user, QStringLiteral("0"), QStringLiteral("TestMessage"));
    // The result echoes the order number that was asked for.
    Child(Operation(body, "TransactResponse", serviceNamespace), "TransactResult", orderNo);
    return XmlDocumentBytes(document);
}
