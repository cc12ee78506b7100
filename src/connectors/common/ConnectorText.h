#pragma once

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

// Text helpers the SOAP and plain-XML connectors share.

// The order number as a DMS looks it up: trimmed, then leading "0" characters
// and after them leading blanks removed, each while more than one character
// is left ("00012345" -> "12345", "0" stays "0").
QString NormaliseOrderNumber(const QString &order);

// A request document as sent: UTF-8, indented, with the declaration the
// document carries.
QByteArray XmlDocumentBytes(const pugi::xml_document &document);

// Text for a log or monitor with every occurrence of the secret replaced, so
// that an echoed password never reaches a file or a screen.
QString MaskSecret(const QString &text, const QString &secret);

// The first element child of a node (text, comments and declarations are
// skipped), as DOM navigation with white space dropped sees it.
pugi::xml_node FirstElementChild(pugi::xml_node node);
// The element child with the given index (0-based) among the element children.
pugi::xml_node ElementChild(pugi::xml_node node, int index);
// The name without its namespace prefix.
QString LocalName(pugi::xml_node node);
// Every text below the element, as a DOM element's text.
QString ElementText(pugi::xml_node node);
