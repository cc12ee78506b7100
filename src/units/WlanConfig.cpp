/*
 * Builds, writes and reads the scrambled network.dat a unit uses to join the WLAN: WlanPlainLines
 * gives the nine plain lines, WriteWlanFile scrambles each with the key and ends it with CR LF,
 * ReadWlanFile undoes this line by line, and WlanKeyFromSetting turns the setting into the key.
 */
#include "WlanConfig.h"

#include <QDir>
#include <QFile>

#include "FileWrite.h"

QString ScrambleWlanLine(const QString &line, quint8 key)
{
    QString out = line;
    // With key 5, 'a' (97) becomes 'd' (100) and scrambling again gives 'a'; TAB, CR and other
    // codes below 32 pass unchanged.
    for (QChar &c : out)
        if (c.unicode() >= 32)
            c = QChar(static_cast<char16_t>((c.unicode() & 0xFF) ^ key));
    return out;
}

QStringList WlanPlainLines(const TWlanConfig &config)
{
    const QString zero = QStringLiteral("000.000.000.000");
    return {
        QStringLiteral("CONFIG-ID=0200"),
        config.Dhcp ? QStringLiteral("DHCP=1") : QStringLiteral("DHCP=0"),
        QStringLiteral("IP-ADDRESS=") + (config.Dhcp ? zero : config.IpAddress.trimmed()),
        QStringLiteral("SUBNET-MASK=") + (config.Dhcp ? zero : config.SubnetMask.trimmed()),
        QStringLiteral("IP-GATEWAY=") + (config.Dhcp ? zero : config.Gateway.trimmed()),
        QStringLiteral("PORT=") + config.Port,
        QStringLiteral("SSID=") + config.Ssid.trimmed(),
        QStringLiteral("PASSPHRASE=") + config.Passphrase.trimmed(),
        QStringLiteral("ENCRYPTION=") + QString::number(config.Encryption),
    };
}

bool WriteWlanFile(const QString &folder, const TWlanConfig &config, quint8 key, QString *error)
{
    QByteArray bytes;
    for (const QString &line : WlanPlainLines(config))
        bytes += ScrambleWlanLine(line, key).toLatin1() + "\r\n";
    return SaveWholeFile(QDir(folder).filePath(QLatin1String(WLAN_FILE_NAME)), bytes, error);
}

bool ReadWlanFile(const QString &fileName, quint8 key, QStringList &lines, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        // Both a CR LF and a bare LF end are stripped; lines are appended to whatever the list
        // already holds.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        lines.append(ScrambleWlanLine(QString::fromLatin1(raw), key));
    }
    return true;
}

quint8 WlanKeyFromSetting(const QString &text)
{
    bool ok = false;
    // Base 0 reads "0x10" as 16; "40" is out of range and empty text fails to parse, so both give
    // DEFAULT_WLAN_KEY.
    const int key = text.trimmed().toInt(&ok, 0);
    return ok && key >= 1 && key < 32 ? static_cast<quint8>(key) : static_cast<quint8>(DEFAULT_WLAN_KEY);
}
