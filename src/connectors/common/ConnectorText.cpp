/*
 * Shared text and pugixml navigation helpers: order-number normalising, request serialising,
 * secret masking, and reads of element children by position, local names and text that callers
 * chain to walk an answer.
 */
#include "ConnectorText.h"

#include <sstream>

QString NormaliseOrderNumber(const QString &order)
{
    QString text = order.trimmed();
    for (const QChar strip : { QLatin1Char('0'), QLatin1Char(' ') }) {
        qsizetype i = 0;
        // The bound size() - 1 keeps the last character, so "000" becomes "0" and empty input
        // stays empty; zeros go first, so "0 12" becomes " 12" and then "12".
        while (i < text.size() - 1 && text.at(i) == strip)
            ++i;
        text = text.mid(i);
    }
    return text;
}

QByteArray XmlDocumentBytes(const pugi::xml_document &document)
{
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

QString MaskSecret(const QString &text, const QString &secret)
{
    if (secret.isEmpty())
        return text;
    QString masked = text;
    masked.replace(secret, QStringLiteral("****"));
    return masked;
}

pugi::xml_node FirstElementChild(pugi::xml_node node) { return ElementChild(node, 0); }

// Only element children are counted; a negative or too large index gives a null node, and a null
// parent has no children, so chained calls end in a null node.
pugi::xml_node ElementChild(pugi::xml_node node, int index)
{
    int seen = 0;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (seen == index)
            return child;
        ++seen;
    }
    return {};
}

QString LocalName(pugi::xml_node node)
{
    const QString name = QString::fromUtf8(node.name());
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    // "soap:Body" gives "Body"; only the first colon splits.
    return colon < 0 ? name : name.mid(colon + 1);
}

QString ElementText(pugi::xml_node node)
{
    if (!node)
        return {};
    std::string all;
    // The text nodes of all descendants are joined in document order, untrimmed.
    for (const pugi::xpath_node &n : node.select_nodes(".//text()"))
        all += n.node().value();
    return QString::fromUtf8(all.c_str());
}
