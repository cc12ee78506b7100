/*
 * Turns one dispensing record into a three-line SAP CSV file for the export timer, and tidies the
 * qnt.dat hand-off file once the record is exported. BuildFile reads the record from the SQL row
 * and fills in the receiver from the INI file. It takes the cost centre from the record, or else
 * from the order's section in qnt.dat, and builds a header line, a data line and a closing line.
 * MarkExported first lets the base class mark the row. It then erases the order's qnt.dat section
 * only when no other record of that order still waits.
 */
#include "QntExport.h"

#include "AppContext.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "IniFile.h"
#include "Logger.h"

QString TQntExport::QntFile() const { return FContext.Paths().DirUserData + QStringLiteral("qnt.dat"); }

std::optional<TExportFile> TQntExport::BuildFile(const QSqlRecord &row, const QString &directory)
{
    const TDispensingRecord record = TDispensingRecord::FromSqlRecord(row);
    const QString order = record.Ordernumber.trimmed();
    const QString receiver = FContext.Ini().ReadString(QStringLiteral("Administration"), QStringLiteral("Receiver"));
    // The qnt.dat section name is the order number left-padded with zeros to 11 characters, e.g.
    // "4711" becomes "00000004711".
    const QString section = PadLeft(order, 11, QLatin1Char('0'));
    // The cost object was stored with the record when it was dispensed; the
    // hand-off file is only the fallback for records stored without it.
    QString costCentre = record.CostCentre.trimmed();
    // The section is checked with IsSafeIniName before it is used as an INI section name; if the
    // check fails, the cost centre stays empty.
    if (costCentre.isEmpty() && IsSafeIniName(section))
        costCentre = ReadIniString(QntFile(), section, QStringLiteral("SAP_COSTOBJ"), QString());
    const QString id = QString::number(record.Id);
    const QDateTime now = Now();

    TExportFile file;
    // The name has the form SAP_yyyyMMdd_hhmm_<id>.csv. The time is only exact to the minute, so
    // the record id is what keeps two files from the same minute apart.
    file.Path = directory + QStringLiteral("SAP_") + now.toString(QStringLiteral("yyyyMMdd_hhmm")) + QLatin1Char('_')
        + id + QStringLiteral(".csv");
    file.Lines << QStringLiteral("DatumZeit;Kennzeichen;KM;Menge;Mengeneinheit;Empfänger;Kostenstelle;Material;Lager;"
                                 "MaximoFzgNr;ID;Exportkennzeichen;MaximoAuftragNr");
    // The volume gets two decimals with a comma and is zero-padded to seven characters, e.g. 12.5
    // becomes "12,50" and then "0012,50". KM and registration stay empty, the unit is "L", the
    // store column is "4" and the order number is the last field.
    file.Lines << record.DispensingDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
            + record.DispensingTime.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(";;;")
            + PadLeft(FormatFixed(record.Volume, 2, QLatin1Char(',')), 7, QLatin1Char('0')) + QStringLiteral(";L;")
            + receiver + QLatin1Char(';') + costCentre + QLatin1Char(';') + record.Productname + QStringLiteral(";4;;")
            + id + QStringLiteral(";;") + order;
    // The closing line holds the export time, a 1 and the record id.
    file.Lines << now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(";1;") + id;
    return file;
}

void TQntExport::MarkExported(QSqlDatabase &db, const QSqlRecord &row)
{
    // The section is derived from the raw row because only the row is passed here.
    const QString section =
        PadLeft(row.value(QStringLiteral("Ordernumber")).toString().trimmed(), 11, QLatin1Char('0'));
    TExportTimer::MarkExported(db, row);
    // Other pending records of the same order may still need the cost centre from this section, so
    // it is kept until the last one is exported.
    if (IsSafeIniName(section) && !OtherRecordOfOrderPending(db, row))
        EraseIniSection(QntFile(), section);
}

void TQntExport::DirectoryMissing()
{
    FContext.Logger().Info(QStringLiteral("TimerExportQNTTimer: DirectoryExists Fail"));
}

void TQntExport::ExportFailed(const QString &error)
{
    FContext.Logger().Warning(QStringLiteral("TimerExportQNTTimer Error: ") + error);
}
