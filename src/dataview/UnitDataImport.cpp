/*
 * Reads a Latin-1 file of unit dispensings, checks each line's field count and CRC, and turns good
 * lines into order packets for the sink given at construction. ImportFile loops over the lines and
 * reports progress through Counter. ImportUnitDataLine splits one line with SplitFields and then
 * skips it, stops the import or hands it on.
 */
#include "UnitDataImport.h"

#include <QFile>

#include "AppContext.h"
#include "KmxCodec.h"
#include "MonitorOutput.h"
#include "UnitPacket.h"

namespace {

// Control characters and the space count as blanks; code 0 does not, so it stays inside a field.
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

} // namespace

TUnitDataImport::TUnitDataImport(TAppContext &context, TSink sink, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FSink(std::move(sink))
{
}

QStringList TUnitDataImport::SplitFields(const QString &line)
{
    QStringList fields;
    const int n = static_cast<int>(line.size());
    int i = 0;
    while (i < n && IsBlank(line.at(i)))
        ++i;
    // Blanks end an unquoted field as ';' does, and blanks around a ';' are swallowed with it: `a;
    // "b;c" ;` gives "a", "b;c" and a trailing empty field, while `a;;b` gives "a", "" and "b".
    while (i < n) {
        QString field;
        if (line.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (line.at(i) == QLatin1Char('"')) {
                    // Inside quotes, two quotes in a row stand for one literal quote.
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
        } else {
            while (i < n && line.at(i) != QLatin1Char(';') && !IsBlank(line.at(i)))
                field += line.at(i++);
        }
        fields << field;
        while (i < n && IsBlank(line.at(i)))
            ++i;
        if (i < n && line.at(i) == QLatin1Char(';')) {
            ++i;
            if (i == n)
                fields << QString();
            while (i < n && IsBlank(line.at(i)))
                ++i;
        }
    }
    return fields;
}

bool TUnitDataImport::ImportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("FormMain.ButtonImportDataFromFileClick: ") + path
            + QStringLiteral(": ") + file.errorString());
        return false;
    }
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    // The last line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A CR left by CRLF line endings is cut off, so the marker comparison and the CRC see the line
    // without it.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A missing marker fails without an error entry, unlike an unreadable file.
    if (lines.isEmpty() || lines.first() != QLatin1String(MARKER))
        return false;
    // The total leaves out the marker line: the marker plus three data lines reports 0/3, then 1/3
    // to 3/3.
    const QString total = QString::number(lines.size() - 1);
    emit Counter(QStringLiteral("0/") + total);
    for (int i = 1; i < lines.size(); ++i) {
        emit Counter(QString::number(i) + QLatin1Char('/') + total);
        if (!ImportUnitDataLine(lines.at(i)))
            return false;
    }
    return true;
}

bool TUnitDataImport::ImportUnitDataLine(const QString &line)
{
    const QStringList fields = SplitFields(line);
    // A line with another field count is skipped without any message; returning true lets the
    // import go on.
    if (fields.size() != FIELD_COUNT)
        return true;
    // The CRC is computed over the line without its last four characters and must equal the ninth
    // field as text. A mismatching line is skipped too, and is shown on the monitor only in debug
    // mode.
    const QString crc = TelegramCrc(line.left(line.size() - 4));
    if (crc != fields.at(8)) {
        TMonitorOutput &output = FContext.Output();
        if (output.DebugMode()) {
            output.MonitorStatusAusgabe(QStringLiteral("Wrong CRC, must be: ") + crc);
            output.MonitorStatusAusgabe(QStringLiteral("Data: ") + line);
            output.MonitorStatusAusgabe(QString(82, QLatin1Char('-')));
        }
        return true;
    }
    int numbers[4] = {};
    // Fields 0, 3, 4 and 5 must parse as integers; they become Kind, Position, Menge and User
    // below.
    const int numberFields[4] = { 0, 3, 4, 5 };
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        numbers[k] = fields.at(numberFields[k]).toInt(&ok);
        if (!ok) {
            FContext.WriteErrorMessageToIniFile(QStringLiteral("FormMain.ImportUnitDataLine: '")
                + fields.at(numberFields[k]) + QStringLiteral("' is not a valid integer value"));
            return false;
        }
    }
    TUnitPacket packet;
    packet.Type = uptOrder;
    packet.Kind = numbers[0];
    packet.Werknummer = fields.at(1);
    packet.Auftrag = fields.at(2);
    packet.Position = numbers[1];
    packet.Status = 1;
    packet.Menge = numbers[2];
    packet.User = numbers[3];
    packet.Date = fields.at(6);
    packet.Time = fields.at(7);
    packet.DispensingPoint = 1;
    packet.ProductNo = -1;
    if (FSink)
        FSink(packet, QString());
    return true;
}
