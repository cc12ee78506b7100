/*
 * Turns a controller's end report into a TDispensingRecord, checks the result store for an earlier
 * copy, and then either hands it to the XML order update or inserts it itself with its cost
 * centre. False means the store could not be read or written, so the end is not acknowledged; true
 * covers both a fresh row and a duplicate. After its own insert the record is reported by data
 * file or export timer when transmission is on, its order position may be deleted, and
 * DatenAktualisieren is emitted. Software, lookup, EDP flag and clock are set from outside before
 * saving.
 */
#include "ResultCapture.h"

#include "AppContext.h"
#include "IniFile.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "OrderLookup.h"
#include "ResultStore.h"
#include "UnitComDecoder.h"

namespace {

// The software kinds whose order positions may be deleted once their dispensing is stored.
bool DeletesPositions(TSoftware s) { return IsDataFileSoftware(s) || s == pAutolineCSV || s == pWegos || s == pVolvo; }

// ok is false and 0 is returned when the text is too short or any character is not a digit, so a
// sign or a space fails; Digits("010121", 2, 2) gives 1.
int Digits(const QString &text, qsizetype from, qsizetype count, bool *ok)
{
    const QString part = text.mid(from, count);
    *ok = part.size() == count;
    for (const QChar c : part)
        *ok = *ok && c.isDigit();
    return *ok ? part.toInt() : 0;
}

} // namespace

TResultCapture::TResultCapture(TAppContext &context, TResultStore &store, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FStore(store)
    , FCostCentres(context.Paths().DirUserData + QStringLiteral("qnt.dat"))
{
}

QDateTime TResultCapture::ParseDateTime(const QString &datum, const QString &uhrzeit, const QDateTime &now)
{
    bool okDay = false, okMonth = false, okYear = false, okHour = false, okMinute = false;
    const int day = Digits(datum, 0, 2, &okDay);
    const int month = Digits(datum, 2, 2, &okMonth);
    // A two-digit year: "21" gives 2021; an unreadable year leaves okYear false, so the 2000 is
    // never used.
    const int year = 2000 + Digits(datum, 4, 2, &okYear);
    const int hour = Digits(uhrzeit, 0, 2, &okHour);
    const int minute = Digits(uhrzeit, 2, 2, &okMinute);
    // QDate and QTime are invalid for out-of-range values such as day 31 in February; that is
    // checked below together with the digit flags.
    const QDate date(year, month, day);
    const QTime time(hour, minute, 0);
    // Only the part that cannot be read is taken from the clock, as for the
    // units: a valid time beside a garbled date must stay the controller's,
    // or the same end report a second later no longer counts as a repeat.
    const bool dateOk = okDay && okMonth && okYear && date.isValid();
    const bool timeOk = okHour && okMinute && time.isValid();
    // For example, datum "310221" with uhrzeit "1200" gives today's date at 12:00, because only
    // the date failed.
    return QDateTime(
        dateOk ? date : now.date(), timeOk ? time : QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

bool TResultCapture::SaveResultData(QChar Buchstabe, int Status, int ADR, int POINT, double Liter,
    const QString &Abgabemenge, const QString &Auftrag, const QString &Order, const QString &Datum,
    const QString &Uhrzeit, const QString &Bediener, const QString &SequenceNo)
{
    TDispensingRecord record;
    record.KMX = QString(Buchstabe);
    record.Status = Status;
    record.ADR = ADR;
    record.POINT = POINT;
    record.Volume = Liter;
    record.Abgabemenge = Abgabemenge;
    record.Auftrag = Auftrag;
    record.Ordernumber = Order;
    record.Datum = Datum;
    record.Uhrzeit = Uhrzeit;
    record.Usernumber = Bediener;
    // The row keeps the operator number as name too; the data file looks the
    // name up itself.
    record.Username = Bediener;
    // "12" becomes "0012"; the padded number is what the duplicate check, the stored row and the
    // position deletion see.
    record.SequenceNumber = PadLeft(SequenceNo, 4, QLatin1Char('0'));
    // FClock is used only for a part of Datum or Uhrzeit that cannot be read.
    const QDateTime when = ParseDateTime(Datum, Uhrzeit, FClock());
    record.DispensingDate = when.date();
    record.DispensingTime = when.time();

    QString error;
    const bool duplicate = FStore.AlreadyStored(record, &error);
    // A read error returns false before anything is written, so the controller repeats the report.
    if (!error.isEmpty()) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    if (FContext.Output().DebugMode())
        FContext.Output().MonitorStatusAusgabe(
            duplicate ? QStringLiteral("*** already stored ***") : QStringLiteral("*** saved ***"));
    // A repeat is acknowledged without a second row, product lookup, export or position deletion.
    if (duplicate)
        return true;

    const TProduct product = FStore.Product(ADR, POINT);
    if (product.Found) {
        record.Productnumber = PadLeft(QString::number(product.Quality), 3, QLatin1Char('0'));
        record.Productname = product.Qualityname;
        record.Designation = product.Designation;
    }
    // Quality mirrors Productnumber, whether it was set above or left at its default because the
    // point has no product.
    record.Quality = record.Productnumber;

    if (FSoftware == pEcaros || FSoftware == pVaudisPro) {
        // The XML order update stores and reports these records. Until a
        // connector takes them, they are stored here so that none is lost.
        if (isSignalConnected(QMetaMethod::fromSignal(&TResultCapture::XmlOrderUpdate))) {
            emit XmlOrderUpdate(record);
            // The update writes its row at once (it records its own error);
            // the end is acknowledged only when the row is there.
            error.clear();
            // The row is looked for by KMX, point, litres, date and time. Nothing is inserted
            // here, and Store, Report and RemoveOrderPosition are not run on this path.
            const bool stored =
                FStore.StoredAt(record.KMX, POINT, Liter, record.DispensingDate, record.DispensingTime, &error);
            if (!error.isEmpty())
                FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
            if (stored)
                emit DatenAktualisieren();
            return stored;
        }
    }
    // Emitted before the insert, so these connectors get the record even when the insert below
    // fails.
    if (FSoftware == pVaudisX || FSoftware == pWegos || FSoftware == pVolvo)
        emit TransferOrderData(record);

    if (!Store(record))
        return false;
    if (FTransmitToEDP)
        Report(record);
    RemoveOrderPosition(record);
    emit DatenAktualisieren();
    return true;
}

bool TResultCapture::Store(TDispensingRecord &record)
{
    QString error;
    // A failed cost-centre lookup only warns; the record is still inserted with whatever
    // CostCentre returned.
    record.CostCentre = FCostCentres.CostCentre(record.Ordernumber, &error);
    if (!error.isEmpty())
        FContext.Logger().Warning(QStringLiteral("SaveResultData Error: ") + error);
    if (FSoftware == pDracar || FSoftware == pRamos) {
        record.Xml = QStringLiteral("+");
        record.Region = QStringLiteral("0");
    }
    error.clear();
    if (!FStore.Insert(record, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    // RecordStored follows a successful insert only.
    emit RecordStored(record);
    return true;
}

void TResultCapture::Report(const TDispensingRecord &record)
{
    // Data-file software takes precedence when a kind is also an export-timer one; other kinds are
    // not reported here.
    if (IsDataFileSoftware(FSoftware))
        emit DataProtokollExport(record);
    else if (IsTimerExportSoftware(FSoftware))
        emit ExportKick(FSoftware);
}

void TResultCapture::RemoveOrderPosition(const TDispensingRecord &record)
{
    // Skipped without a lookup, for status 2, and for software outside DeletesPositions; the
    // Administration/Delete flag must also be set.
    if (!FLookup || record.Status == 2 || !DeletesPositions(FSoftware))
        return;
    if (!FContext.Ini().ReadFlag(QStringLiteral("Administration"), QStringLiteral("Delete")))
        return;
    FLookup->DeleteOrdernumberPosition(record.Ordernumber, record.SequenceNumber);
}
