/*
 * Shows managers the controllers' serial port and lets administrators open or close it. GET
 * returns a snapshot from Json: the listed ports, the allowed rates, the port and rate stored in
 * the ini file's COM section, and whether the bus has the port open. Connect and Disconnect check
 * the request and the port's state, let the hub do the switching, audit the state text before and
 * after, emit Changed and answer with a fresh snapshot.
 */
#include "WebSerialPort.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "AppContext.h"
#include "BusMaster.h"
#include "Hub.h"
#include "IniFile.h"
#include "SerialPorts.h"
#include "WebApi.h"
#include "WebAudit.h"

namespace {

// The ini section that holds the stored Port and Baudrate.
const QString COM = QStringLiteral("COM");

} // namespace

TWebSerialPort::TWebSerialPort(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
    // Relays the bus's open and close signals, so Changed also fires when the port changes state
    // outside these routes.
    connect(&hub.Bus(), &TBusMaster::PortOpened, this, &TWebSerialPort::Changed);
    connect(&hub.Bus(), &TBusMaster::PortClosed, this, &TWebSerialPort::Changed);
}

void TWebSerialPort::AddRoutes(TWebApi &api)
{
    api.Route("GET", QStringLiteral("/api/serial"), wrManager,
        [this](const TWebRequest &, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) {
            reply(TWebReply::Json(QJsonDocument(Json())));
        });
    api.Route("POST", QStringLiteral("/api/serial/connect"), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Connect(request, session, reply);
        });
    api.Route("POST", QStringLiteral("/api/serial/disconnect"), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Disconnect(request, session, reply);
        });
}

QJsonObject TWebSerialPort::Json() const
{
    // Reads the ini afresh on each call, so every answer reflects what is stored at that moment.
    const TIniFile ini = FHub.Context().Ini();
    const QString port = ini.ReadString(COM, QStringLiteral("Port"));
    return QJsonObject { { QStringLiteral("ports"), QJsonArray::fromStringList(AvailableSerialPorts(port)) },
        { QStringLiteral("baudRates"), QJsonArray::fromStringList(SerialBaudRates()) },
        { QStringLiteral("port"), port }, { QStringLiteral("baud"), ini.ReadString(COM, QStringLiteral("Baudrate")) },
        { QStringLiteral("open"), FHub.Bus().IsPortOpen() } };
}

// Gives "closed", or the stored port name and rate joined by one space; the audit records these
// texts.
QString TWebSerialPort::StateText() const
{
    if (!FHub.Bus().IsPortOpen())
        return QStringLiteral("closed");
    const TIniFile ini = FHub.Context().Ini();
    return ini.ReadString(COM, QStringLiteral("Port")) + QLatin1Char(' ')
        + ini.ReadString(COM, QStringLiteral("Baudrate"));
}

void TWebSerialPort::Connect(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    // One test rejects a body that is not JSON, not an object, or lacks port or baud as strings.
    // For a non-object, document.object() gives an empty object, so body can be read before this
    // check.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.Body, &parseError);
    const QJsonObject body = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || !body.value(QStringLiteral("port")).isString() || !body.value(QStringLiteral("baud")).isString()) {
        reply(TWebReply::Error(400, QStringLiteral("expected {\"port\": \"...\", \"baud\": \"...\"}")));
        return;
    }
    const QString port = body.value(QStringLiteral("port")).toString();
    const QString baud = body.value(QStringLiteral("baud")).toString();
    // Only what the tab would offer: a listed port (the stored one among
    // them) and a listed rate; never a path of the browser's choosing.
    const QString stored = FHub.Context().Ini().ReadString(COM, QStringLiteral("Port"));
    if (!AvailableSerialPorts(stored).contains(port)) {
        reply(TWebReply::Error(400, QStringLiteral("no such serial port on this machine")));
        return;
    }
    if (!SerialBaudRates().contains(baud)) {
        reply(TWebReply::Error(
            400, QStringLiteral("baud must be one of %1").arg(SerialBaudRates().join(QStringLiteral(", ")))));
        return;
    }
    // Comes after the checks on port and rate, so a bad value gets 400 even while the port is
    // open; an open port is never reopened.
    if (FHub.Bus().IsPortOpen()) {
        reply(TWebReply::Error(409, QStringLiteral("the serial port is connected; disconnect it first")));
        return;
    }
    // Taken before the change, so the audit holds both sides.
    const QString before = StateText();
    if (!FHub.ConnectSerialPort(port, baud)) {
        reply(TWebReply::Error(409, QStringLiteral("the serial port could not be opened")));
        return;
    }
    WriteWebAudit(FHub, session.User, request.Peer, QStringLiteral("serialPort"), before, StateText());
    emit Changed();
    reply(TWebReply::Json(QJsonDocument(Json())));
}

// Closing a port that is not open answers 409 and writes no audit entry.
void TWebSerialPort::Disconnect(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    if (!FHub.Bus().IsPortOpen()) {
        reply(TWebReply::Error(409, QStringLiteral("the serial port is not connected")));
        return;
    }
    const QString before = StateText();
    FHub.DisconnectSerialPort();
    WriteWebAudit(FHub, session.User, request.Peer, QStringLiteral("serialPort"), before, StateText());
    emit Changed();
    reply(TWebReply::Json(QJsonDocument(Json())));
}
