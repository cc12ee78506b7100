#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

class TAppContext;
struct TUnitPacket;

// Imports a file of finished dispensings that network units recorded while
// they were off the LAN: "[RZV=1]", then one line per dispensing with nine
// ";"-separated fields, the last one the telegram CRC of everything before
// it. Every good line goes the way a unit's packet goes, so units are
// registered and a record stored before is not stored again.
class TUnitDataImport : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *MARKER = "[RZV=1]";
    static constexpr int FIELD_COUNT = 9;

    using TSink = std::function<void(const TUnitPacket &packet, const QString &clientIp)>;

    TUnitDataImport(TAppContext &context, TSink sink, QObject *parent = nullptr);

    // Splits at ";" and blanks; a field in double quotes keeps both.
    static QStringList SplitFields(const QString &line);

    // Reads and hands over the file; false when it could not be read, does
    // not start with the marker, or a line ended the import.
    bool ImportFile(const QString &path);
    // False when a numeric field is not an integer: the import stops there.
    bool ImportUnitDataLine(const QString &line);

signals:
    // "i/n" for LabelImportCounter.
    void Counter(const QString &text);

private:
    TAppContext &FContext;
    TSink FSink;
};
