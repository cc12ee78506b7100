/*
 * Reads the [WEB] settings with their defaults and decides whether the server may listen. An
 * address that does not parse, a port out of range, or only one of the two certificate files
 * refuses. Plain HTTP is allowed only on a loopback address or when AllowPlainOnNetwork is set.
 */
#include "WebConfig.h"

#include <QHostAddress>

#include "IniFile.h"

namespace {
const QString SECTION = QStringLiteral("WEB");
}

TWebConfig TWebConfig::Read(const TIniFile &ini)
{
    TWebConfig config;
    config.Enabled = ini.ReadBool(SECTION, QStringLiteral("Enabled"), false);
    config.Address = ini.ReadString(SECTION, QStringLiteral("Address"), config.Address).trimmed();
    const int port = ini.ReadInteger(SECTION, QStringLiteral("Port"), DEFAULT_PORT);
    // Out of range: an invalid value, which DecideListen refuses.
    config.Port = port >= 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
    // Port=70000 gives Port 0 and an empty Address, so DecideListen reports the setting as not
    // valid; the port is never cut down to 16 bits.
    if (port < 0 || port > 65535)
        config.Address.clear();
    config.CertFile = ini.ReadString(SECTION, QStringLiteral("CertFile")).trimmed();
    config.KeyFile = ini.ReadString(SECTION, QStringLiteral("KeyFile")).trimmed();
    config.AllowPlainOnNetwork = ini.ReadBool(SECTION, QStringLiteral("AllowPlainOnNetwork"), false);
    return config;
}

TListenDecision DecideListen(const TWebConfig &config)
{
    QHostAddress address;
    if (config.Address.isEmpty() || !address.setAddress(config.Address))
        return { false, QStringLiteral("[WEB] Address '%1' or Port is not valid").arg(config.Address) };
    // Both files set or both empty: one alone would neither serve HTTPS nor be meant as plain
    // HTTP.
    if (config.CertFile.isEmpty() != config.KeyFile.isEmpty())
        return { false, QStringLiteral("[WEB] CertFile and KeyFile must be set together") };
    // With both certificate files the server speaks HTTPS, so any address passes.
    if (config.Https() || address.isLoopback() || config.AllowPlainOnNetwork)
        return { true, QString() };
    return { false,
        QStringLiteral("plain HTTP on %1 is refused: set CertFile and KeyFile, or [WEB] AllowPlainOnNetwork=1")
            .arg(config.Address) };
}
