/*
 * Stores the finished dispensings that units report. AbgabedatenSicherung marks the unit's pending
 * request done, builds a record from the raw packet fields with Derive, and asks the store whether
 * the order, position, date and time are already there. Depending on the software kind set
 * beforehand, a connector stores the row or Insert writes it. The unit is acknowledged through the
 * injected callback only once the row exists. Newly inserted rows start the DMS export when the
 * injected transmit check allows it, and may remove the order position.
 */
#include "NetworkRecords.h"

#include <QMetaMethod>

#include "AppContext.h"
#include "CapturedDispensing.h"
#include "DispensingRecord.h"
#include "MasterData.h"
#include "MonitorOutput.h"
#include "OrderLookup.h"
#include "ResultStore.h"
#include "UnitComDecoder.h"
#include "UnitRegistry.h"

namespace {

// Software kinds whose dispensed order positions are deleted after a new record; the admin Delete
// flag and the record status are checked as well.
bool DeletesPositions(TSoftware s) { return IsDataFileSoftware(s) || s == pAutolineCSV || s == pRamos; }

// Reads two digits at from. A short or non-digit part gives 0 and clears *ok, which then stays
// cleared for the later calls that share it.
int Digits(const QString &text, int from, bool *ok)
{
    const QString part = text.mid(from, 2);
    bool good = part.size() == 2 && part.at(0).isDigit() && part.at(1).isDigit();
    *ok = *ok && good;
    return good ? part.toInt() : 0;
}

} // namespace

QDate UnitDate(const QString &ddmmyy, const QDate &today)
{
    bool ok = true;
    const int day = Digits(ddmmyy, 0, &ok);
    const int month = Digits(ddmmyy, 2, &ok);
    // A two-digit year always lands in 2000..2099.
    const int year = 2000 + Digits(ddmmyy, 4, &ok);
    const QDate date(year, month, day);
    // A text that parses but names no real day falls back as well: "310299" is 31 February 2099,
    // which is invalid, so today is returned.
    return ok && date.isValid() ? date : today;
}

QTime UnitTime(const QString &hhnnss, const QTime &now)
{
    bool ok = true;
    const int hour = Digits(hhnnss, 0, &ok);
    const int minute = Digits(hhnnss, 2, &ok);
    const int second = Digits(hhnnss, 4, &ok);
    // For example "246000" parses, but hour 24 makes the QTime invalid, so now is returned.
    const QTime time(hour, minute, second);
    return ok && time.isValid() ? time : now;
}

TNetworkRecords::TNetworkRecords(
    TAppContext &context, TResultStore &store, TMasterData &masterData, const TUnitRegistry &registry, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FStore(store)
    , FMasterData(masterData)
    , FRegistry(registry)
{
}

TUnitDispensing TNetworkRecords::Derive(const QString &werknummer, const QString &auftrag, const QString &date,
    const QString &time, const QString &clientIp, const QString &quality, int position, int menge, int user,
    int dispensingPoint)
{
    // Taken from the injectable clock (SetClock), so a fixed now can be given.
    const QDateTime now = FClock();
    TUnitDispensing d;
    d.Werknummer = werknummer;
    d.Auftrag = auftrag;
    d.Quality = quality;
    d.ClientIP = clientIp;
    d.Position = position;
    d.Menge = menge;
    d.User = user;
    d.DispensingPoint = dispensingPoint;
    d.DateText = date;
    d.Datum = UnitDate(date, now.date());
    // Drops the milliseconds, so a fallback time carries whole seconds like a unit's hhnnss.
    const QTime realTime(now.time().hour(), now.time().minute(), now.time().second());
    d.Uhrzeit = UnitTime(time, realTime);
    // Parsed a second time against a null QTime, because the call above cannot show whether the
    // fallback was used. Only a valid unit time keeps its first four characters: "143059" gives
    // "1430".
    const bool timeValid = UnitTime(time, QTime()).isValid();
    d.ShortTime = timeValid ? time.left(4) : now.toString(QStringLiteral("hhmm"));
    d.SequenceNo = PadLeft(QString::number(position), 4, QLatin1Char('0'));
    d.Bediener = PadLeft(QString::number(user), 3, QLatin1Char('0'));
    d.Username = FMasterData.Username(user);
    d.Productnumber = PadLeft(quality, 3, QLatin1Char('0'));
    d.Productname = FMasterData.ProduktQualityBezeichnung(quality).Designation;
    // A quality missing from the master data shows its own text as the product name.
    if (d.Productname.isEmpty())
        d.Productname = WithoutLeadingZeros(quality);
    d.Kmx = FRegistry.UnitName(werknummer);
    // Everything after the first character of the unit name as a number: "L7" gives 7, and a
    // non-numeric rest gives 0.
    d.UnitNumber = d.Kmx.mid(1).toInt();
    // Menge is in millilitres: 12500 gives 12.5 l. Anything below 500 ml gets record status 2.
    d.Liter = menge * 0.001;
    d.RecordStatus = d.Liter >= 0.5 ? 1 : 2;
    return d;
}

bool TNetworkRecords::CheckOrderAlreadySaved(
    const QString &auftrag, const QString &position, const QDate &datum, const QTime &uhrzeit, bool &saved)
{
    QString error;
    // saved is set either way. The return value is false only when the store reports an error, and
    // that error is logged.
    saved = FStore.OrderAlreadySaved(auftrag, position, datum, uhrzeit, &error);
    if (!error.isEmpty())
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    return error.isEmpty();
}

bool TNetworkRecords::AlreadyStored(const QString &ordernumber, double liter, const QDate &datum, const QTime &uhrzeit)
{
    TCapturedDispensing probe;
    probe.Order = ordernumber;
    probe.Liter = liter;
    probe.DispensingDate = datum;
    probe.DispensingTime = uhrzeit;
    QString error;
    const bool found = FStore.AlreadyStored(probe, &error);
    if (FContext.Output().DebugMode())
        FContext.Output().MonitorStatusAusgabe(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
            + (found ? QStringLiteral(" # *** already stored ***") : QStringLiteral(" # *** saved ***")));
    return found;
}

bool TNetworkRecords::Insert(const TUnitDispensing &d, qint64 *id)
{
    TCapturedDispensing row;
    row.Order = d.Auftrag;
    row.Productnumber = d.Productnumber;
    row.Productname = d.Productname;
    row.Kmx = d.Kmx;
    row.POINT = d.DispensingPoint;
    row.SequenceNo = d.SequenceNo;
    row.Bediener = d.Bediener;
    // A null username is stored as an empty string rather than a null.
    row.Username = d.Username.isNull() ? QStringLiteral("") : d.Username;
    row.Liter = d.Liter;
    row.Status = 1; // the table keeps 1; the export gets the record status
    row.DispensingDate = d.Datum;
    row.DispensingTime = d.Uhrzeit;
    // The transfer timers of DRACAR+ and RAMOS send only rows marked this way.
    if (FSoftware == pDracar || FSoftware == pRamos) {
        row.Xml = QStringLiteral("+");
        row.Region = QStringLiteral("0");
    }
    QString error;
    if (!FStore.Insert(row, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    *id = row.Id;
    return true;
}

void TNetworkRecords::Acknowledge(const TUnitDispensing &d)
{
    // No telegram is sent without a sender address or an acknowledge callback.
    if (!d.ClientIP.isEmpty() && FAcknowledge)
        FAcknowledge(d.ClientIP, d.Werknummer, d.Auftrag, d.Position);
}

bool TNetworkRecords::DeleteOption() const
{
    return FContext.Ini().ReadFlag(QStringLiteral("Administration"), QStringLiteral("Delete"));
}

TDispensingRecord TNetworkRecords::ExportRecord(const TUnitDispensing &d, qint64 id)
{
    TDispensingRecord r;
    r.Id = id;
    r.Ordernumber = d.Auftrag;
    r.Productnumber = d.Productnumber;
    r.Productname = d.Productname;
    r.KMX = d.Kmx;
    r.POINT = 1;
    r.SequenceNumber = d.SequenceNo;
    r.Usernumber = d.Bediener;
    r.Username = d.Username;
    r.Volume = d.Liter;
    r.Status = d.RecordStatus;
    r.DispensingDate = d.Datum;
    r.DispensingTime = d.Uhrzeit;
    // The unit number plus 100, cast to a byte: unit 7 gives 107.
    r.ADR = static_cast<quint8>(d.UnitNumber + 100);
    r.Abgabemenge = QString::number(d.Menge);
    // The order is zero-padded to 11 characters: "4711" gives "00000004711".
    r.Auftrag = PadLeft(d.Auftrag, 11, QLatin1Char('0'));
    r.Datum = d.DateText;
    r.Uhrzeit = d.ShortTime;
    return r;
}

bool TNetworkRecords::AbgabedatenSicherung(const QString &werknummer, const QString &auftrag, const QString &date,
    const QString &time, const QString &clientIp, const QString &quality, int position, int menge, int user,
    int dispensingPoint)
{
    // Runs before any database work, so the pending request is marked even when storing fails.
    if (FMarkDone)
        FMarkDone(werknummer);
    const TUnitDispensing d =
        Derive(werknummer, auftrag, date, time, clientIp, quality, position, menge, user, dispensingPoint);
    bool stored = false;
    bool isNew = false;
    qint64 id = 0;
    bool saved = false;
    // On a database error nothing is acknowledged.
    if (!CheckOrderAlreadySaved(d.Auftrag, d.SequenceNo, d.Datum, d.Uhrzeit, saved))
        return false; // the unit repeats the packet; then the database may answer
    // These three kinds get every packet that is not yet saved, before it is stored and whatever
    // the insert below returns.
    if (!saved && (FSoftware == pVaudisX || FSoftware == pWegos || FSoftware == pVolvo))
        emit TransferOrderData(d);
    // A repeated packet counts as stored, so it is acknowledged again, but it triggers no export
    // and no position deletion.
    if (saved) {
        stored = true;
    } else if ((FSoftware == pEcaros || FSoftware == pVaudisPro)
        && isSignalConnected(QMetaMethod::fromSignal(&TNetworkRecords::XmlOrderUpdate))) {
        // The connector stores the row with its own duplicate check, at once;
        // the unit is acknowledged only when the row is there.
        emit XmlOrderUpdate(d);
        QString error;
        // Looks for the connector's row by unit name, point 1, volume, date and time. If no slot
        // is connected to XmlOrderUpdate, this branch is skipped and the row is inserted below
        // instead.
        stored = FStore.StoredAt(d.Kmx, 1, d.Liter, d.Datum, d.Uhrzeit, &error);
        if (!error.isEmpty())
            FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        if (stored)
            Acknowledge(d);
        emit DatenAktualisieren();
        return stored;
    } else if (Insert(d, &id)) {
        // Also the records of a web-service DMS whose connector is not there
        // to take them: stored here, so that none is acknowledged and lost.
        stored = true;
        isNew = true;
    }
    // Exports only rows inserted by this call, and only when FTransmit returns true; its default
    // returns false.
    if (isNew && FTransmit()) {
        if (IsTimerExportSoftware(FSoftware))
            emit ExportKick(FSoftware);
        else if (IsDataFileSoftware(FSoftware))
            emit DataProtokollExport(ExportRecord(d, id));
    }
    if (stored)
        Acknowledge(d);
    // A position is deleted only for a new row with a lookup set, a deleting software kind and the
    // admin Delete flag on. A record below 0.5 l (status 2) never deletes its position.
    if (isNew && FLookup && DeletesPositions(FSoftware) && DeleteOption() && d.RecordStatus != 2)
        FLookup->DeleteOrdernumberPosition(d.Auftrag, d.SequenceNo);
    // Emitted also when the insert failed and nothing was acknowledged.
    emit DatenAktualisieren();
    return stored;
}
