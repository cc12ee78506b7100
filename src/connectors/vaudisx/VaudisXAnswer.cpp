/*
 * Turns the JSON bodies of VaudisX REST answers into flat, lower-cased fields, yes/no checks and
 * readable log lines. ParseOrder walks a fixed table of dotted paths through At and Text into a
 * TVaudisXAnswer. It counts the paths that fail and lets an active simulation overwrite the
 * product values. Release then compares that answer with the request. The diagnostic, heartbeat
 * and database checks each parse the body themselves, Dump renders any object or array
 * recursively, and no state is kept between calls.
 */
#include "VaudisXAnswer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

namespace VaudisXAnswer {

namespace {

    // A path such as "data[0].orderPositions.sparepart[0].sparepartNo".
    QJsonValue At(const QJsonValue &root, const QString &path)
    {
        // Each dot-separated part names a member and may carry one "[n]" index. The walk returns
        // Undefined as soon as a part meets a non-object or an index past the array's end. For
        // example, "data[0].orderNo" reads member "data", takes element 0, then reads member
        // "orderNo".
        QJsonValue value = root;
        for (const QString &part : path.split(QLatin1Char('.'))) {
            QString name = part;
            int index = -1;
            const qsizetype bracket = part.indexOf(QLatin1Char('['));
            if (bracket >= 0) {
                name = part.left(bracket);
                index = part.mid(bracket + 1).chopped(1).toInt();
            }
            if (!value.isObject())
                return QJsonValue(QJsonValue::Undefined);
            // A missing member gives Undefined, which the next part rejects as a non-object and
            // which Text treats as missing.
            value = value.toObject().value(name);
            if (index >= 0) {
                if (!value.isArray() || index >= value.toArray().size())
                    return QJsonValue(QJsonValue::Undefined);
                value = value.toArray().at(index);
            }
        }
        return value;
    }

    // Strings and numbers are readable as text; anything else is missing.
    bool Text(const QJsonValue &root, const QString &path, QString *text)
    {
        const QJsonValue value = At(root, path);
        // Strings are lower-cased so the comparisons in Release ignore case. Numbers are written
        // in the C locale in shortest form, so 40 becomes "40". Booleans, null, objects and arrays
        // return false and leave *text untouched.
        if (value.isString()) {
            *text = value.toString().toLower();
            return true;
        }
        if (value.isDouble()) {
            *text = QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest).toLower();
            return true;
        }
        return false;
    }

    // Only a well-formed document whose top level is an object counts; an array, an empty body or
    // truncated text returns false and leaves *object untouched.
    bool Parse(const QByteArray &body, QJsonObject *object)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return false;
        *object = document.object();
        return true;
    }

    // Objects print a "> name :" header and then their members. Arrays print a "[] name : " header
    // and then their elements, with a line of 49 "=" between elements but not before the first.
    // Scalars print as "- name : text", or as "= text" inside an array where the name is empty.
    // Null prints as "null", and booleans are skipped entirely.
    void DumpValue(const QString &name, const QJsonValue &value, QStringList &lines)
    {
        if (value.isObject()) {
            lines << QStringLiteral("> ") + name + QStringLiteral(" :");
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                DumpValue(it.key(), it.value(), lines);
        } else if (value.isArray()) {
            lines << QStringLiteral("[] ") + name + QStringLiteral(" : ");
            const QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (i > 0)
                    lines << QString(49, QLatin1Char('='));
                DumpValue(QString(), array.at(i), lines);
            }
        } else if (!value.isBool()) {
            const QString text = value.isNull() ? QStringLiteral("null")
                : value.isDouble() ? QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                                   : value.toString();
            lines << (name.isEmpty() ? QStringLiteral("= ") + text
                                     : QStringLiteral("- ") + name + QStringLiteral(" : ") + text);
        }
    }

} // namespace

TVaudisXAnswer ParseOrder(const QByteArray &body, const TVaudisXSimulation &simulation)
{
    TVaudisXAnswer answer;
    QJsonObject object;
    // Without a string "status" at the top level the answer keeps its defaults, so Parsed and
    // OrderDataOk are false and ResponseQuantity is 0.
    if (!Parse(body, &object) || !object.value(QStringLiteral("status")).isString())
        return answer;
    answer.Parsed = true;
    const QJsonValue root(object);
    // Each row pairs a path with a pointer to the member it fills, so one loop reads all nine
    // fields; answer.*field.Field selects that member.
    const struct
    {
        const char *Path;
        QString TVaudisXAnswer::*Field;
    } fields[] = {
        { "status", &TVaudisXAnswer::ResponseStatus },
        { "message.messageType", &TVaudisXAnswer::ResponseMessageType },
        { "message.message", &TVaudisXAnswer::ResponseMessage },
        { "data[0].orderNo", &TVaudisXAnswer::ResponseOrderNr },
        { "data[0].orderType", &TVaudisXAnswer::ResponseOrderType },
        { "data[0].status", &TVaudisXAnswer::ResponseDataStatus },
        { "data[0].orderPositions.sparepart[0].sparepartNo", &TVaudisXAnswer::ResponsePosString },
        { "data[0].orderPositions.sparepart[0].sparepartDescription", &TVaudisXAnswer::ResponseQualityname },
        { "data[0].orderPositions.sparepart[0].sparepartQuantity", &TVaudisXAnswer::ResponseQuantityString },
    };
    for (const auto &field : fields) {
        // A failing path leaves its field empty and adds one to Missing; an answer with an empty
        // sparepart array misses the last three paths, giving Missing 3.
        if (!Text(root, QString::fromLatin1(field.Path), &(answer.*field.Field)))
            ++answer.Missing;
    }
    // Text has already lower-cased "status", so "Success" and "SUCCESS" both match.
    answer.OperationSuccessful = answer.ResponseStatus.contains(QStringLiteral("success"));
    bool ok = false;
    // The quantity text is trimmed and read in the C locale. Text that is not a number gives 0,
    // which fails any request for more than 0 litres.
    const double quantity = QLocale::c().toDouble(answer.ResponseQuantityString.trimmed(), &ok);
    answer.ResponseQuantity = ok ? quantity : 0.0;
    // An active simulation replaces the product values and clears Missing, so OrderDataOk then
    // rests only on Parsed and the status. The order number, type and data status still come from
    // the body.
    if (simulation.Active) {
        answer.ResponseQualityname = simulation.Qualityname;
        answer.ResponsePosString = simulation.Pos;
        answer.ResponseQuantity = simulation.Quantity;
        answer.Missing = 0;
    }
    return answer;
}

bool Release(const TVaudisXAnswer &answer, const QString &requestOrder, double requestQuantity)
{
    // All five conditions must hold, and the request's order is lower-cased to match the answer.
    // For example, status "open", type "normal" and an answered 50 releases a request for 40
    // litres but not one for 60.
    return answer.OrderDataOk() && answer.ResponseOrderNr == requestOrder.toLower()
        && answer.ResponseDataStatus == QLatin1String("open") && answer.ResponseOrderType.startsWith(QLatin1Char('n'))
        && answer.ResponseQuantity >= requestQuantity;
}

bool DiagnosticOk(const QByteArray &body)
{
    QJsonObject object;
    // A missing or non-string "status" reads as an empty string and so fails.
    return Parse(body, &object)
        && object.value(QStringLiteral("status")).toString().toLower().contains(QStringLiteral("success"));
}

bool HeartbeatOk(const QByteArray &body, QString *data)
{
    QJsonObject object;
    if (!Parse(body, &object))
        return false;
    *data = object.value(QStringLiteral("data")).toString();
    // This comparison is case-sensitive, unlike the lower-cased order answer.
    return data->contains(QStringLiteral("API service is up and running"));
}

bool DbStatusOk(const QByteArray &body, QString *dbStatus)
{
    QJsonObject object;
    if (!Parse(body, &object))
        return false;
    *dbStatus = object.value(QStringLiteral("data")).toObject().value(QStringLiteral("dbStatus")).toString();
    return dbStatus->contains(QStringLiteral("okay"));
}

QStringList Dump(const QByteArray &body, bool *ok)
{
    QStringList lines;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    *ok = error.error == QJsonParseError::NoError && (document.isObject() || document.isArray());
    if (!*ok)
        return lines;
    DumpValue(QString(), document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), lines);
    return lines;
}

} // namespace VaudisXAnswer
