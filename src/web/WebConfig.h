#pragma once

#include <QString>

class TIniFile;

// The [WEB] section of TarvexFile.ini.
struct TWebConfig
{
    static constexpr quint16 DEFAULT_PORT = 8088;

    bool Enabled = false;
    QString Address = QStringLiteral("127.0.0.1");
    quint16 Port = DEFAULT_PORT;
    QString CertFile; // PEM; with KeyFile the server speaks HTTPS only
    QString KeyFile;
    bool AllowPlainOnNetwork = false;

    static TWebConfig Read(const TIniFile &ini);
    bool Https() const { return !CertFile.isEmpty() && !KeyFile.isEmpty(); }
};

// Whether the server may listen as configured. Passwords and session cookies
// cross the network in the clear over plain HTTP, so plain HTTP is served on
// a loopback address only, unless the workshop says otherwise.
struct TListenDecision
{
    bool Allowed = false;
    QString Reason; // why not, for the log
};

TListenDecision DecideListen(const TWebConfig &config);
