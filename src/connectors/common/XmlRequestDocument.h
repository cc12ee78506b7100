#pragma once

#include <pugixml.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A request of the workshop-order XML protocol: MESSAGE / COMMAND / REQUEST
// with the request's attributes, then PARAM elements and optional data. The
// text is ISO-8859-1 as the declaration says.
class TXmlRequestDocument
{
public:
    // The 17-digit request ID "yyyymmddhhnnsszzz".
    static QString RequestId(const QDateTime &when);

    TXmlRequestDocument(const QString &name, const QString &dtd, const QString &version, const QDateTime &when);

    void AddParam(const QString &name, const QString &value);
    pugi::xml_node Request() const { return FRequest; }
    static pugi::xml_node AppendElement(pugi::xml_node parent, const char *name);
    static void SetAttribute(pugi::xml_node node, const char *name, const QString &value);
    static void SetText(pugi::xml_node node, const QString &text);

    // The body as sent.
    QByteArray ToBytes() const;
    // The same document for the XML monitor.
    QString ToText() const;

private:
    pugi::xml_document FDocument;
    pugi::xml_node FRequest;
};
