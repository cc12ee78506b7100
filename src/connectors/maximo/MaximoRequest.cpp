/*
 * Builds the SOAP 1.1 documents exchanged with the Maximo work-order service using pugixml: the
 * query that is posted and a fixed answer for test mode. Both start with Declare, which writes the
 * XML declaration and the envelope with its soapenv prefix. Append adds the text elements. Both
 * are serialised by XmlDocumentBytes.
 */
#include "MaximoRequest.h"

#include <pugixml.hpp>

#include "ConnectorText.h"

namespace {

constexpr const char SOAP_ENVELOPE_NS[] = "http://schemas.xmlsoap.org/soap/envelope/";

// With the default null text the element is created without text content.
pugi::xml_node Append(pugi::xml_node parent, const char *name, const QString &text = {})
{
    pugi::xml_node node = parent.append_child(name);
    if (!text.isNull())
        node.text().set(text.toUtf8().constData());
    return node;
}

pugi::xml_node Declare(pugi::xml_document &document, const char *encoding)
{
    // The declaration is appended first, so it precedes the envelope in the output.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    // A null encoding leaves the attribute out: the query is declared without one, while the test
    // answer states UTF-8.
    if (encoding)
        declaration.append_attribute("encoding").set_value(encoding);
    pugi::xml_node envelope = document.append_child("soapenv:Envelope");
    envelope.append_attribute("xmlns:soapenv").set_value(SOAP_ENVELOPE_NS);
    return envelope;
}

} // namespace

QByteArray MaximoQueryDocument(const QString &maximoNamespace, const QString &siteId, const QString &ordernumber)
{
    pugi::xml_document document;
    pugi::xml_node envelope = Declare(document, nullptr);
    // In the query the max prefix is bound on the envelope; in the test answer it is bound on
    // QueryEAMWOData instead.
    envelope.append_attribute("xmlns:max").set_value(maximoNamespace.toUtf8().constData());
    envelope.append_child("soapenv:Header");
    pugi::xml_node body = envelope.append_child("soapenv:Body");
    pugi::xml_node workorder =
        body.append_child("max:QueryEAMWO").append_child("max:EAMWOQuery").append_child("max:WORKORDER");
    // Both criteria use the operator "=", so the query asks for exactly this site and this
    // work-order number.
    Append(workorder, "max:SITEID", siteId).append_attribute("operator").set_value("=");
    Append(workorder, "max:WONUM", ordernumber).append_attribute("operator").set_value("=");
    return XmlDocumentBytes(document);
}

QByteArray MaximoTestAnswer(const QString &maximoNamespace, const QString &ordernumber)
{
    pugi::xml_document document;
    pugi::xml_node envelope = Declare(document, "UTF-8");
    // Mirrors the answer shape that ReadMaximoAnswer reads: Body / QueryEAMWOData / EAMWOSet /
    // WORKORDER.
    pugi::xml_node data = envelope.append_child("soapenv:Body").append_child("max:QueryEAMWOData");
    data.append_attribute("xmlns:max").set_value(maximoNamespace.toUtf8().constData());
    pugi::xml_node workorder = data.append_child("max:EAMWOSet").append_child("max:WORKORDER");
    Append(workorder, "max:ZUE_STATUSCHECKWO", QStringLiteral("J"));
    Append(workorder, "max:WONUM", ordernumber);
    Append(workorder, "max:SAP_AAC", QStringLiteral("K"));
    Append(workorder, "max:SAP_COSTOBJ", QStringLiteral("0000009015"));
    Append(workorder, "max:STATUSDATE", QStringLiteral("2016-08-11T13:37:12+02:00"));
    return XmlDocumentBytes(document);
}
