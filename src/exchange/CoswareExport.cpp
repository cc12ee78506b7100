/*
 * Writes each dispensing record to its own semicolon-separated file for the export timer. Prefix,
 * suffix and file extension come from the COSEWARE section of the INI. The start of each export
 * and each marking are logged.
 */
#include "CoswareExport.h"

#include "AppContext.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "Logger.h"

std::optional<TExportFile> TCoswareExport::BuildFile(const QSqlRecord &row, const QString &directory)
{
    FContext.Logger().Info(QStringLiteral("Start export of Cosware"));
    const TDispensingRecord record = TDispensingRecord::FromSqlRecord(row);
    const TIniFile ini = FContext.Ini();
    const QString section = QStringLiteral("COSEWARE");
    const QString prefix = ini.ReadString(section, QStringLiteral("Prefix"), QStringLiteral("$Z"));
    const QString suffix = ini.ReadString(section, QStringLiteral("Suffix"), QStringLiteral("%"));
    const QString extension = ini.ReadString(section, QStringLiteral("Extension"), QStringLiteral("korvane"));

    TExportFile file;
    file.Path = directory + Now().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QLatin1Char('_')
        + SafeFileNamePart(record.Productname) + QLatin1Char('.') + SafeFileNamePart(extension);
    // The order is trimmed and wrapped: " 4711 " with the default prefix and suffix gives
    // "$Z4711%". The quantity uses a comma, and the empty last field makes the line end in a
    // semicolon.
    file.Lines << QStringList { record.DispensingDate.toString(QStringLiteral("yyyy.MM.dd")),
        record.DispensingTime.toString(QStringLiteral("hh:mm:ss")), PadLeft(record.Usernumber, 3, QLatin1Char('0')),
        prefix + record.Ordernumber.trimmed() + suffix, record.Productname,
        FormatFixed(record.Volume, 2, QLatin1Char(',')), QString() }
                      .join(QLatin1Char(';'));
    return file;
}

void TCoswareExport::MarkExported(QSqlDatabase &db, const QSqlRecord &row)
{
    TExportTimer::MarkExported(db, row);
    FContext.Logger().Info(QStringLiteral("Set data as write"));
}
