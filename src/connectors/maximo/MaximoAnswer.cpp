/*
 * Reads a Maximo work-order answer with pugixml. It walks first element children down from the
 * document element to the work order, collects the work order's values by local element name, and
 * decides the release from them.
 */
#include "MaximoAnswer.h"

#include <pugixml.hpp>

#include "ConnectorText.h"

QString TMaximoWorkOrder::Joined() const
{
    // Empty values keep their place: status "J" and WONUM "4711" with the rest empty give
    // "J/4711///".
    return StatusCheck + QLatin1Char('/') + Wonum + QLatin1Char('/') + Sap + QLatin1Char('/') + CostObj
        + QLatin1Char('/') + StatusDate;
}

TMaximoWorkOrder ReadMaximoAnswer(const QByteArray &body)
{
    TMaximoWorkOrder result;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        body.constData(), static_cast<size_t>(body.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !document.document_element()) {
        result.Error = parsed ? QStringLiteral("No document element") : QString::fromUtf8(parsed.description());
        return result;
    }
    pugi::xml_node workorder = document.document_element();
    // Four steps from the envelope reach the work order; a missing level leaves workorder null.
    for (int level = 0; level < 4 && workorder; ++level)
        workorder = FirstElementChild(workorder);
    if (!workorder) {
        result.Error = QStringLiteral("Answer without a work order");
        return result;
    }
    // Readable from here on even when no WONUM follows, in which case all values stay empty.
    result.Readable = true;
    bool hasWonum = false;
    for (pugi::xml_node child : workorder.children())
        hasWonum = hasWonum || (child.type() == pugi::node_element && LocalName(child) == QLatin1String("WONUM"));
    if (!hasWonum)
        return result;
    for (pugi::xml_node child : workorder.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Names are compared without prefix; a repeated element overwrites the earlier value.
        const QString name = LocalName(child);
        const QString text = ElementText(child).trimmed();
        if (name == QLatin1String("ZUE_STATUSCHECKWO"))
            result.StatusCheck = text;
        else if (name == QLatin1String("WONUM"))
            result.Wonum = text;
        else if (name == QLatin1String("SAP_AAC"))
            result.Sap = text;
        else if (name == QLatin1String("SAP_COSTOBJ"))
            result.CostObj = text;
        else if (name == QLatin1String("STATUSDATE"))
            result.StatusDate = text;
    }
    return result;
}

bool MaximoReleases(const TMaximoWorkOrder &workOrder, const QString &ordernumber)
{
    // Exact, case-sensitive comparisons: WONUM "4711" asked as "4711" with status "J" releases,
    // and status "j" does not.
    return workOrder.Readable && !workOrder.Wonum.isEmpty() && workOrder.Wonum == ordernumber
        && workOrder.StatusCheck == QLatin1String("J");
}
