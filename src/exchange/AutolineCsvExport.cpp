/*
 * Exports each dispensing record as its own CSV file, holding a header line and one data line, for
 * the export timer this class plugs into. BuildFile reads the order's DMS fields from
 * automaster.ini in the user data folder and keeps them in members. MarkExported then stores those
 * same fields in the row, so it must follow BuildFile for the same row. The order's INI section is
 * erased once OtherRecordOfOrderPending reports no other record of that order.
 */
#include "AutolineCsvExport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "AppContext.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "IniFile.h"

QString TAutolineCsvExport::ExportFileName(const QString &pattern, const QString &workshop, qint64 id)
{
    QString name = pattern;
    name.replace(QStringLiteral("<company>"), SafeFileNamePart(workshop));
    // Every "##" is replaced. For example, pattern "<company>_FluidTransaction_##.csv" with id 17,
    // and a workshop that SafeFileNamePart leaves as "0042", gives "0042_FluidTransaction_17.csv".
    name.replace(QStringLiteral("##"), QString::number(id));
    return name;
}

QString TAutolineCsvExport::AutomasterIni() const
{
    return FContext.Paths().DirUserData + QStringLiteral("automaster.ini");
}

QString TAutolineCsvExport::SelectSql() const
{
    // Picks at most two rows with Xml null per run. Each row is joined to its quality name by
    // comparing product numbers as integers, so "011" matches 11. A record whose product has no
    // T_QUALITYNAME row is not selected.
    return QStringLiteral("SELECT * FROM T_DISPENSING_DATA "
                          "JOIN T_QUALITYNAME ON CAST(T_DISPENSING_DATA.Productnumber as int) = "
                          "CAST(T_QUALITYNAME.Quality as int) "
                          "WHERE Xml is null Limit 2 OFFSET 0;");
}

std::optional<TExportFile> TAutolineCsvExport::BuildFile(const QSqlRecord &row, const QString &directory)
{
    const TDispensingRecord record = TDispensingRecord::FromSqlRecord(row);
    const QString designation = row.value(QStringLiteral("Designation")).toString();
    const QString usernumber = QString::number(IntegerOr(record.Usernumber, 0));
    const QString company = Workshop();
    const QString order = record.Ordernumber;

    // These fields are members, so they are cleared first; otherwise an order missing from the INI
    // would carry the previous record's values into this file and its row.
    FWipNo.clear();
    FLineNo.clear();
    FRegistration.clear();
    FChassis.clear();
    // The order number names an INI section: only names that cannot change the file's structure are looked up.
    if (IsSafeIniName(order)) {
        const TIniFile ini(AutomasterIni());
        FWipNo = ini.ReadString(order, QStringLiteral("WipNo"));
        FLineNo = ini.ReadString(order, QStringLiteral("LineNo"));
        FRegistration = ini.ReadString(order, QStringLiteral("Registration"));
        FChassis = ini.ReadString(order, QStringLiteral("Chassis"));
    }
    // With no WipNo found, the order number takes its place and its last character becomes the
    // line number. For example, order "12345" gives WipNo "12345" and LineNo "5", while
    // registration and chassis stay empty.
    if (FWipNo.isEmpty()) {
        FWipNo = order;
        FLineNo = order.right(1);
    }

    const QString pattern = FContext.Ini().ReadString(
        QStringLiteral("FILE"), QStringLiteral("Data"), QStringLiteral("<company>_FluidTransaction_##.csv"));
    TExportFile file;
    file.Path = directory + ExportFileName(pattern, company, record.Id);
    file.Lines << QStringLiteral("TransactionNo;WipNo;LineNo;ProductNo;Quantity;TransactionDate;TransactionTime;"
                                 "RegistrationNo;TechnicianNo;Company");
    file.Lines << QStringList { QString::number(record.Id), FWipNo, FLineNo, designation,
        FormatFixed(record.Volume, 2, QLatin1Char('.')), record.DispensingDate.toString(QStringLiteral("dd/MM/yyyy")),
        record.DispensingTime.toString(QStringLiteral("hh:mm:ss")), FRegistration, usernumber, company }
                      .join(QLatin1Char(';'));
    return file;
}

void TAutolineCsvExport::MarkExported(QSqlDatabase &db, const QSqlRecord &row)
{
    const QString order = row.value(QStringLiteral("Ordernumber")).toString();
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml, Region = :WipNo, Dealer = :LineNo, "
                                  "RegistrationNo = :RegistrationNo, ChassisNo = :ChassisNo WHERE Id = :Id"));
    update.bindValue(QStringLiteral(":Xml"), Marker());
    update.bindValue(QStringLiteral(":WipNo"), FWipNo);
    update.bindValue(QStringLiteral(":LineNo"), FLineNo);
    update.bindValue(QStringLiteral(":RegistrationNo"), FRegistration);
    update.bindValue(QStringLiteral(":ChassisNo"), FChassis);
    update.bindValue(QStringLiteral(":Id"), row.value(QStringLiteral("ID")));
    update.exec();
    if (IsSafeIniName(order) && !OtherRecordOfOrderPending(db, row))
        EraseIniSection(AutomasterIni(), order);
}
