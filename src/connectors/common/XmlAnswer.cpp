/*
 * DecodeBody turns the HTTP bytes into text, and Parse loads that text and sets FParsed.
 * FirstNode, AllNodes and Text return empty results until Parse has succeeded. The static
 * ChildText and PathValue work on nodes that were already found, so they need no parsed state.
 * XPath errors are caught at each read and become empty results.
 */
#include "XmlAnswer.h"

#include <sstream>

#include <QRegularExpression>

QString TXmlAnswer::DecodeBody(const QByteArray &body)
{
    static const QRegularExpression DECLARATION(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the first 200 bytes are searched, read as Latin-1 so that every byte maps to one
    // character; a declaration beyond them, or any other encoding name, falls back to UTF-8.
    const QRegularExpressionMatch match = DECLARATION.match(QString::fromLatin1(body.left(200)));
    if (match.hasMatch()) {
        const QString encoding = match.captured(1).toLower();
        if (encoding == QLatin1String("iso-8859-1") || encoding == QLatin1String("latin1")
            || encoding == QLatin1String("windows-1252"))
            return QString::fromLatin1(body);
    }
    return QString::fromUtf8(body);
}

bool TXmlAnswer::Parse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The text is already decoded; a declared encoding must not decode it again.
    const pugi::xml_parse_result result = FDocument.load_buffer(
        utf8.constData(), static_cast<size_t>(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    // A document that parses but has no root element counts as failed; the next line then replaces
    // the parser's description with "No document element".
    FParsed = result && FDocument.document_element();
    FParseError = FParsed ? QString() : QString::fromUtf8(result.description());
    if (result && !FDocument.document_element())
        FParseError = QStringLiteral("No document element");
    return FParsed;
}

pugi::xml_node TXmlAnswer::FirstNode(const char *xpath, pugi::xpath_variable_set *variables) const
{
    if (!FParsed)
        return {};
    try {
        // A malformed path, or a $name with no matching variable, throws here; it is caught below
        // and gives a null node.
        const pugi::xpath_query query(xpath, variables);
        return query.evaluate_node(FDocument).node();
    } catch (const pugi::xpath_exception &) {
        return {};
    }
}

pugi::xpath_node_set TXmlAnswer::AllNodes(const char *xpath, pugi::xpath_variable_set *variables) const
{
    if (!FParsed)
        return {};
    try {
        const pugi::xpath_query query(xpath, variables);
        return query.evaluate_node_set(FDocument);
    } catch (const pugi::xpath_exception &) {
        return {};
    }
}

QString TXmlAnswer::ChildText(pugi::xml_node node, const char *name, bool *exists)
{
    // child() matches the full name, prefix included, and takes the first child of that name.
    const pugi::xml_node child = node.child(name);
    if (exists)
        *exists = bool(child);
    if (!child)
        return {};
    // Like the text of a DOM element: every text below it, trimmed.
    std::string all;
    for (const pugi::xpath_node &n : child.select_nodes(".//text()"))
        all += n.node().value();
    // For "<A> x<B>y</B> </A>" the texts " x", "y" and " " join to " xy ", which gives "xy".
    return QString::fromUtf8(all.c_str()).trimmed();
}

QString TXmlAnswer::PathValue(pugi::xml_node node, const char *xpath, bool *exists)
{
    if (exists)
        *exists = false;
    if (!node)
        return {};
    try {
        // Only the first match counts; exists is set even when the value turns out empty.
        const pugi::xpath_node found = node.select_node(xpath);
        if (!found)
            return {};
        if (exists)
            *exists = true;
        // An attribute value is returned untrimmed; an element gives only its own first text
        // child, trimmed, unlike ChildText, which joins all descendants.
        if (found.attribute())
            return QString::fromUtf8(found.attribute().value());
        return QString::fromUtf8(found.node().text().get()).trimmed();
    } catch (const pugi::xpath_exception &) {
        return {};
    }
}

QString TXmlAnswer::Text() const
{
    if (!FParsed)
        return {};
    std::ostringstream out;
    // Raw and without a declaration, so the monitor shows the document on one line.
    FDocument.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}
