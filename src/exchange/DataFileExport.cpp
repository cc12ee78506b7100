/*
 * Writes one dispensing record to the exchange folder in the layout of the DMS set by SetSoftware.
 * The plain file and Autoline get fixed-width lines, Automaster a blank-padded line, Visma a
 * header line plus an item line, and ADP its own XML document per record. Any other system gets no
 * file and counts as written. An Autoline line books its quantity in the order list and advances a
 * running counter in the INI; when the write fails, both are taken back. The clock and the
 * operator-name look-up can be replaced through setters.
 */
#include "DataFileExport.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QXmlStreamWriter>

#include "AppContext.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "ExportFileWriter.h"
#include "OrderList.h"

namespace {

const QString SECTION_ADMINISTRATION = QStringLiteral("Administration");
constexpr int AUTOLINE_COUNTER_MAX = 9999999;

QString PointCode(const TDispensingRecord &record)
{
    // Address times point, padded with zeros to three digits: address 3 and point 4 give "012".
    return PadLeft(QString::number(record.ADR * record.POINT), 3, QLatin1Char('0'));
}

} // namespace

TOperatorNameLookup OperatorNameFromDatabase(const QString &connectionName)
{
    // The connection is looked up by name on every call and is not opened here. A closed
    // connection, or a number with no matching user, gives the number back unchanged.
    return [connectionName](const QString &usernumber) -> QString {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.isOpen())
            return usernumber;
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT Username FROM T_USER WHERE Usernumber = :Usernumber"));
        query.bindValue(QStringLiteral(":Usernumber"), IntegerOr(usernumber, 0));
        if (query.exec() && query.next())
            return query.value(0).toString();
        return usernumber;
    };
}

TDataFileExport::TDataFileExport(TAppContext &context, TOrderList &orders, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FOrders(orders)
{
}

QDateTime TDataFileExport::Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

QString TDataFileExport::Workshop() const
{
    return FContext.Ini().ReadString(SECTION_ADMINISTRATION, QStringLiteral("Workshop"), QStringLiteral("0000"));
}

QString TDataFileExport::ExchangeFolder() const
{
    QString folder = FContext.Ini().ReadString(SECTION_ADMINISTRATION, QStringLiteral("Network"));
    // A missing setting, or a path that is not an existing directory, gives an empty folder;
    // WriteDataFileLine treats that as not writable.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// Every layout writes the quantity with a point, whatever the system uses.
QString TDataFileExport::QuantityWithPoint(double liter) const { return FormatFixed(liter, 2, QLatin1Char('.')); }

QStringList TDataFileExport::FileLines(const TDispensingRecord &r) const
{
    QString product = r.Productnumber;
    // Leading zeros are stripped and the number is padded back to two digits, so "011" becomes
    // "11", "007" becomes "07" and "000" becomes "00".
    while (product.startsWith(QLatin1Char('0')))
        product.remove(0, 1);
    return { PadLeft(QString::number(r.Status), 2, QLatin1Char('0')) + Workshop()
        + PadLeft(r.Auftrag.trimmed(), 11, QLatin1Char('0')) + r.SequenceNumber + PadLeft(product, 2, QLatin1Char('0'))
        + PadLeft(r.Abgabemenge, 7, QLatin1Char('0')) + PointCode(r) + PadLeft(r.Usernumber, 3, QLatin1Char('0'))
        + r.Datum + r.Uhrzeit + QString(12, QLatin1Char(' ')) };
}

QStringList TDataFileExport::AutomasterLines(const TDispensingRecord &r) const
{
    const QChar blank = QLatin1Char(' ');
    // Unlike the other layouts, this quantity uses the separator given by SetDecimalSeparator (a
    // comma by default). The timestamp is the time of writing, not the time of dispensing.
    return { QStringLiteral("FD1 +------- ") + Now().toString(QStringLiteral("dd.MM.yy hh:mm")) + blank
        + PadLeft(FormatFixed(r.Volume, 2, FDecimalSeparator), 10, blank) + blank + PadLeft(r.Usernumber, 6, blank)
        + blank + PadLeft(r.Ordernumber.trimmed(), 6, blank) + QString(35, blank)
        + PadRight(r.Productname, 12, blank) };
}

QStringList TDataFileExport::VismaLines(const TDispensingRecord &r) const
{
    return { QStringLiteral("H;") + r.Ordernumber + QStringLiteral(";1;;") + Now().toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral(";;;;;;"),
        QStringLiteral("L;;") + r.Productname + QStringLiteral(";;") + QuantityWithPoint(r.Volume)
            + QStringLiteral(";;1;") + r.Usernumber + QStringLiteral(";1;") };
}

QStringList TDataFileExport::AutolineLines(const TDispensingRecord &r, TAutolineBooking *booked)
{
    const TAutolineBooking booking =
        FOrders.BookAutolineDispensing(r.Auftrag, r.SequenceNumber, r.Productnumber, r.Volume);
    if (booked)
        *booked = booking;
    const TIniFile ini = FContext.Ini();
    // The counter runs from 1 to 9999999 and then wraps. A stored 9999999 gives 1, and so does
    // text that is not a number (read as 0, then plus 1). A negative stored value also restarts at
    // 1.
    int counter =
        IntegerOr(ini.ReadString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter"), QStringLiteral("0")), 0) + 1;
    if (counter > AUTOLINE_COUNTER_MAX || counter < 1)
        counter = 1;
    // The new counter is stored before the line is written; WriteDataFileLine puts the old value
    // back when the write fails.
    ini.WriteString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter"), QString::number(counter));
    const QString product = PadLeft(QString::number(IntegerOr(r.Productnumber, 0)), 2, QLatin1Char('0'));
    return { PadLeft(QString::number(counter), 7, QLatin1Char('0'))
        + PadLeft(QString::number(r.Status), 2, QLatin1Char('0')) + Workshop() + booking.Field
        + PadLeft(r.Auftrag.trimmed(), 12, QLatin1Char('0')) + r.SequenceNumber + product + booking.Ordered
        + PadLeft(QString::number(booking.TotalMl), 7, QLatin1Char('0')) + PointCode(r)
        + PadLeft(r.Usernumber, 3, QLatin1Char('0')) + r.Datum + r.Uhrzeit + QString(12, QLatin1Char(' ')) };
}

QByteArray TDataFileExport::AdpDocument(const TDispensingRecord &r, QString *fileName) const
{
    const TIniFile ini = FContext.Ini();
    const bool extended = ini.ReadFlag(SECTION_ADMINISTRATION, QStringLiteral("ExtendedXml"));
    const QString transactionNo = Now().toString(QStringLiteral("ddMMyyhhmmsszzz"));
    QString wipNo = r.Ordernumber.trimmed();
    QString lineNo;
    QString technician = r.Usernumber;
    *fileName = transactionNo;
    if (extended) {
        wipNo = DeleteLeadingZeros(wipNo);
        // The WIP number names a key in lineno.ini, so only names that IsSafeIniName accepts are
        // looked up. Any other name, like a missing key, gives line "0".
        lineNo = IsSafeIniName(wipNo) ? ReadIniString(FContext.Paths().DirUserData + QStringLiteral("lineno.ini"),
                     QStringLiteral("VALUES"), wipNo, QStringLiteral("0"))
                                      : QStringLiteral("0");
        *fileName = SafeFileNamePart(Workshop()) + QLatin1Char('_') + transactionNo;
        // Without a look-up set, the element text is the operator number, the same as its
        // attribute.
        technician = FOperatorName ? FOperatorName(r.Usernumber) : r.Usernumber;
    }

    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("FluidTransaction"));
    xml.writeTextElement(QStringLiteral("TransactionNo"), transactionNo);
    if (extended)
        xml.writeTextElement(QStringLiteral("Company"), Workshop());
    xml.writeTextElement(QStringLiteral("WipNo"), wipNo);
    if (extended)
        xml.writeTextElement(QStringLiteral("LineNo"), lineNo);
    xml.writeTextElement(QStringLiteral("ProductNo"), r.Productname);
    xml.writeTextElement(QStringLiteral("Quantity"), QuantityWithPoint(r.Volume));
    xml.writeTextElement(QStringLiteral("TransactionDate"), r.DispensingDate.toString(QStringLiteral("dd/MM/yyyy")));
    xml.writeTextElement(QStringLiteral("TransactionTime"), r.DispensingTime.toString(QStringLiteral("hh:mm:ss")));
    xml.writeStartElement(QStringLiteral("TechnicianNo"));
    xml.writeAttribute(QStringLiteral("number"), r.Usernumber);
    xml.writeCharacters(technician);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return content;
}

bool TDataFileExport::WriteDataFileLine(const TDispensingRecord &record)
{
    const QString folder = ExchangeFolder();
    if (folder.isEmpty()) {
        // The exchange folder is often a share that can be away. The record
        // stays in the database, but the DMS never sees this line: say so
        // instead of dropping it silently.
        const QString configured =
            FContext.Ini().ReadString(SECTION_ADMINISTRATION, QStringLiteral("Network")).trimmed();
        // When no folder is configured at all, nothing is logged, but false is still returned.
        if (!configured.isEmpty())
            FContext.WriteErrorMessageToIniFile(QStringLiteral("Data file not written, exchange folder missing: ")
                + configured + QStringLiteral(" - order ") + record.Ordernumber);
        return false;
    }
    const TExportFileWriter writer(FContext);
    // ADP writes a separate XML file per record instead of adding to the data file named in the
    // INI.
    if (FSoftware == pADP) {
        QString fileName;
        const QByteArray content = AdpDocument(record, &fileName);
        return writer.WriteDocument(folder + fileName + QStringLiteral(".xml"), content, false);
    }
    const QString name =
        FContext.Ini().ReadString(QStringLiteral("FILE"), QStringLiteral("Data"), QStringLiteral("Transact.txt"));
    switch (FSoftware) {
    case pFile:
        return writer.Write(folder + name, FileLines(record));
    case pAutomaster:
        return writer.Write(folder + name, AutomasterLines(record));
    case pVisma:
        return writer.Write(folder + name, VismaLines(record));
    case pAutoline: {
        // The booking and the running number belong to a written line only:
        // a line kept for later is booked and counted when it is written.
        const TIniFile ini = FContext.Ini();
        // The counter is read before AutolineLines advances it, so a failed write can restore
        // exactly this value.
        const QString counter =
            ini.ReadString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter"), QStringLiteral("0"));
        TAutolineBooking booking;
        const QStringList lines = AutolineLines(record, &booking);
        if (writer.Write(folder + name, lines))
            return true;
        FOrders.UndoAutolineBooking(booking);
        ini.WriteString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter"), counter);
        return false;
    }
    // Systems without a data-file layout return true, so the caller treats the record as done.
    default:
        return true;
    }
}
