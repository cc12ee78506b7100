/*
 * Reads the two answers by position rather than by name. Load spells out umlauts and parses, and
 * Path walks element children by index. Each reader checks the local name of the element it
 * reaches before taking its text. A parse failure leaves the struct's defaults in place with Error
 * set.
 */
#include "DracarAnswer.h"

#include <pugixml.hpp>

#include "ConnectorText.h"
#include "ReplaceUmlauts.h"

namespace {

constexpr int STATUS_MESSAGE_MAX = 25;

bool Load(pugi::xml_document &document, const QByteArray &body, QString *error)
{
    // The body is decoded as UTF-8 whatever its declaration says, and umlauts are spelled out
    // before parsing; error must not be null.
    const QByteArray text = ReplaceUmlauts(QString::fromUtf8(body)).toUtf8();
    const pugi::xml_parse_result parsed = document.load_buffer(
        text.constData(), static_cast<size_t>(text.size()), pugi::parse_default, pugi::encoding_utf8);
    if (parsed && document.document_element())
        return true;
    *error = parsed ? QStringLiteral("No document element") : QString::fromUtf8(parsed.description());
    return false;
}

// document element -> child first -> child second -> child third (element children).
pugi::xml_node Path(const pugi::xml_document &document, int first, int second, int third)
{
    // Path(document, 1, 0, 0) takes the root's second element child, that child's first, and then
    // that one's first; any missing step gives a null node.
    return ElementChild(ElementChild(ElementChild(document.document_element(), first), second), third);
}

} // namespace

TDracarCheck ReadDracarCheck(const QByteArray &body)
{
    TDracarCheck check;
    pugi::xml_document document;
    if (!Load(document, body, &check.Error))
        return check;
    const pugi::xml_node result = Path(document, 1, 0, 0);
    // Comparing the lower-cased local name accepts any prefix and any letter case.
    if (result && LocalName(result).toLower() == QLatin1String("checkopenorderresult")) {
        check.Readable = true;
        check.Result = ElementText(result).toLower().trimmed();
    }
    return check;
}

TDracarTransact ReadDracarTransact(const QByteArray &body)
{
    TDracarTransact transact;
    pugi::xml_document document;
    if (!Load(document, body, &transact.Error))
        return transact;
    // The header's element children are read by position: the second as status code and the third
    // as message; without a code, StatusCode stays -1 and the message stays "xml fail".
    const pugi::xml_node adpHeader = ElementChild(ElementChild(document.document_element(), 0), 0);
    const pugi::xml_node code = ElementChild(adpHeader, 1);
    if (!code)
        return transact;
    bool number = false;
    // " 12 " gives 12; "abc" or empty text fails the conversion and gives -1.
    const int value = ElementText(code).trimmed().toInt(&number);
    transact.StatusCode = number ? value : -1;
    if (const pugi::xml_node message = ElementChild(adpHeader, 2))
        transact.StatusMessage = ElementText(message).left(STATUS_MESSAGE_MAX);
    const pugi::xml_node result = Path(document, 1, 0, 0);
    if (result && LocalName(result).toLower() == QLatin1String("transactresult"))
        transact.Result = ElementText(result);
    return transact;
}
