/*
 * Builds a request by loading a fixed MESSAGE template with its declaration, then appending
 * COMMAND and REQUEST with four attributes. Callers add PARAM elements or other children under
 * FRequest. Values are stored as UTF-8, and ToBytes writes them as Latin-1 to match the declared
 * encoding.
 */
#include "XmlRequestDocument.h"

#include <sstream>

namespace {

constexpr const char TEMPLATE[] =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><MESSAGE DTD=\"XMLMSG\" VERSION=\"1.3.0.2\"></MESSAGE>";

} // namespace

QString TXmlRequestDocument::RequestId(const QDateTime &when)
{
    // A four-digit year, then two digits each for month, day, 24-hour hour, minute and second,
    // then three for milliseconds: 17 digits.
    return when.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

TXmlRequestDocument::TXmlRequestDocument(
    const QString &name, const QString &dtd, const QString &version, const QDateTime &when)
{
    // parse_declaration keeps the declaration node, so the saved text carries the ISO-8859-1
    // encoding it is written in.
    FDocument.load_string(TEMPLATE, pugi::parse_default | pugi::parse_declaration);
    pugi::xml_node command = AppendElement(FDocument.child("MESSAGE"), "COMMAND");
    FRequest = AppendElement(command, "REQUEST");
    SetAttribute(FRequest, "NAME", name);
    SetAttribute(FRequest, "DTD", dtd);
    SetAttribute(FRequest, "VERSION", version);
    SetAttribute(FRequest, "ID", RequestId(when));
}

void TXmlRequestDocument::AddParam(const QString &name, const QString &value)
{
    pugi::xml_node param = AppendElement(FRequest, "PARAM");
    SetAttribute(param, "NAME", name);
    SetAttribute(param, "VALUE", value);
}

pugi::xml_node TXmlRequestDocument::AppendElement(pugi::xml_node parent, const char *name)
{
    return parent.append_child(name);
}

void TXmlRequestDocument::SetAttribute(pugi::xml_node node, const char *name, const QString &value)
{
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

void TXmlRequestDocument::SetText(pugi::xml_node node, const QString &text)
{
    node.text().set(text.toUtf8().constData());
}

QByteArray TXmlRequestDocument::ToBytes() const
{
    std::ostringstream out;
    // format_raw writes no indentation or line breaks; encoding_latin1 turns the stored UTF-8 into
    // single bytes.
    FDocument.save(out, "", pugi::format_raw, pugi::encoding_latin1);
    return QByteArray::fromStdString(out.str());
}

// The Latin-1 bytes decoded as Latin-1 give back the characters for the monitor.
QString TXmlRequestDocument::ToText() const { return QString::fromLatin1(ToBytes()); }
