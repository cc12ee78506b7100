#pragma once

#include <QString>
#include <QStringList>

// The "network.dat" file a unit reads to join the WLAN: nine "KEY=value"
// lines, each scrambled character by character, CR LF line ends.
struct TWlanConfig
{
    bool Dhcp = true;
    QString IpAddress;
    QString SubnetMask;
    QString Gateway;
    QString Port;
    QString Ssid;
    QString Passphrase;
    int Encryption = 4; // 0 "Keine" .. 4 "WPA2 - AES"
};

// The one-byte key the units expect unless [NETWORK] WlanKey says otherwise.
// Below 32, so that a scrambled printable character stays printable and the
// same operation restores it.
inline constexpr int DEFAULT_WLAN_KEY = 0x1B;
inline constexpr const char *WLAN_FILE_NAME = "network.dat";

// XOR with the key for characters from code 32 on; below 32 unchanged. The
// same call unscrambles.
// The key of the [NETWORK] WlanKey setting: decimal or "0x" hex from 1 to 31;
// anything else (empty, out of range) gives DEFAULT_WLAN_KEY, because a
// larger key would turn printable characters into control characters that the
// scrambling leaves alone and could not restore.
quint8 WlanKeyFromSetting(const QString &text);
QString ScrambleWlanLine(const QString &line, quint8 key);
QStringList WlanPlainLines(const TWlanConfig &config);
// Writes folder + "network.dat"; false with the reason on failure.
bool WriteWlanFile(const QString &folder, const TWlanConfig &config, quint8 key, QString *error);
// The unscrambled lines of a file; false with the reason on failure.
bool ReadWlanFile(const QString &fileName, quint8 key, QStringList &lines, QString *error);
