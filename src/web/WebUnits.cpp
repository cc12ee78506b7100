/*
 * Serves the unit registry to the browser and deletes units from it. AddRoutes binds GET
 * /api/units for any viewer to Json, which copies each registry row into one JSON object, and
 * DELETE /api/units/<serial> for administrators to Remove. Remove checks the serial, finds its
 * row, deletes it through the network units and writes an audit row before answering.
 */
#include "WebUnits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "Hub.h"
#include "NetworkUnits.h"
#include "UnitRegistry.h"
#include "WebApi.h"
#include "WebAudit.h"

namespace {

const QString UNITS_PATH = QStringLiteral("/api/units");
// Serial numbers are short; anything longer is no unit of the registry.
constexpr int MAX_ID_LENGTH = 64;

} // namespace

TWebUnits::TWebUnits(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
}

void TWebUnits::AddRoutes(TWebApi &api)
{
    api.Route("GET", UNITS_PATH, wrViewer,
        [this](const TWebRequest &, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) {
            reply(TWebReply::Json(QJsonDocument(Json())));
        });
    api.Route("DELETE", UNITS_PATH + QLatin1Char('/'), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Remove(request, session, reply);
        });
}

QJsonObject TWebUnits::Json() const
{
    const TNetworkUnits &units = FHub.Units();
    const TUnitRegistry &registry = units.Registry();
    QJsonArray rows;
    for (int row = 0; row < registry.rowCount(); ++row) {
        // The quality code is read once, so an empty code yields an empty name without asking
        // QualityDesignation.
        const QString quality = registry.Cell(row, TUnitRegistry::colQuality);
        rows.append(QJsonObject { { QStringLiteral("serial"), registry.Cell(row, TUnitRegistry::colGeraetenummer) },
            { QStringLiteral("kind"), registry.Cell(row, TUnitRegistry::colGeraet) },
            { QStringLiteral("unit"), registry.Cell(row, TUnitRegistry::colID) },
            { QStringLiteral("quality"), quality },
            { QStringLiteral("qualityName"), quality.isEmpty() ? QString() : units.QualityDesignation(quality) },
            { QStringLiteral("firmware"), registry.Cell(row, TUnitRegistry::colFirmware) },
            { QStringLiteral("ip"), registry.Cell(row, TUnitRegistry::colIP) },
            { QStringLiteral("wlan"), registry.Cell(row, TUnitRegistry::colWLAN) },
            { QStringLiteral("lastSeen"), registry.Cell(row, TUnitRegistry::colDateTime) } });
    }
    return QJsonObject { { QStringLiteral("units"), rows } };
}

void TWebUnits::Remove(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    // The path rest is percent-decoded, so "/api/units/AB%2012" yields the serial "AB 12"; a
    // decoded '/' is then refused below.
    const QString serial =
        QUrl::fromPercentEncoding(TWebApi::PathRest(request, UNITS_PATH + QLatin1Char('/')).toUtf8());
    if (serial.isEmpty() || serial.size() > MAX_ID_LENGTH || serial.contains(QLatin1Char('/'))) {
        reply(TWebReply::Error(400, QStringLiteral("no valid serial number in the path")));
        return;
    }
    TNetworkUnits &units = FHub.Units();
    // Find gives a negative row when no unit has this serial.
    const int row = units.Registry().Find(serial);
    if (row < 0) {
        reply(TWebReply::Error(404, QStringLiteral("no such unit")));
        return;
    }
    // The old value for the audit is read before DeleteUnit is called with this row; a unit with
    // ID "3" is recorded as "L3".
    const QString name = QStringLiteral("L") + units.Registry().Cell(row, TUnitRegistry::colID);
    units.DeleteUnit(row);
    WriteWebAudit(
        FHub, session.User, request.Peer, QStringLiteral("unit ") + serial, name, QStringLiteral("(deleted)"));
    reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("ok"), true } })));
}
