#pragma once

#include <pugixml.hpp>

#include <QString>

// A parsed DMS answer with the XPath reads the connectors need. XPath errors
// and missing nodes give empty results, never an exception to the caller.
class TXmlAnswer
{
public:
    // Decodes an HTTP body: ISO-8859-1 when its declaration says so, UTF-8 otherwise.
    static QString DecodeBody(const QByteArray &body);

    bool Parse(const QString &text);
    bool Parsed() const { return FParsed; }
    const QString &ParseError() const { return FParseError; }

    // First node of an absolute path; variables may be referenced as $name.
    pugi::xml_node FirstNode(const char *xpath, pugi::xpath_variable_set *variables = nullptr) const;
    pugi::xpath_node_set AllNodes(const char *xpath, pugi::xpath_variable_set *variables = nullptr) const;

    // Text of a child element; exists tells whether the element is there.
    static QString ChildText(pugi::xml_node node, const char *name, bool *exists = nullptr);
    // Value of a relative path that ends in an attribute ("APPLICATION/@NAME").
    static QString PathValue(pugi::xml_node node, const char *xpath, bool *exists = nullptr);

    // The document as text for the XML monitor.
    QString Text() const;

private:
    pugi::xml_document FDocument;
    bool FParsed = false;
    QString FParseError;
};
