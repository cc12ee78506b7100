/*
 * Turns a unit's finished-order packet into a dispensing record, stores it through a record
 * delivery and, once the store reports back, acknowledges the packet and hands new rows on.
 * CaptureEnd drives the path: the mark-done callback first, then Derive builds the record from the
 * packet fields, the master data and the registry, then the delivery's Store runs a completion
 * that acknowledges and delivers. The software, order lookup and transmit settings are kept here
 * and copied onto whichever delivery is current, so replacing it with SetDelivery keeps them. Date
 * and time text from a unit falls back to the clock when it does not parse.
 */
#include "UnitRecordCapture.h"

#include "AppContext.h"
#include "DispensingStore.h"
#include "KmxCodec.h"
#include "MasterData.h"
#include "MonitorOutput.h"
#include "RecordDelivery.h"
#include "UnitRegistry.h"

namespace {

// Clears *ok but never sets it, so one flag can collect the result of all three pairs; a pair that
// is short or not two digits gives 0.
int Digits(const QString &text, int from, bool *ok)
{
    const QString part = text.mid(from, 2);
    bool good = part.size() == 2 && part.at(0).isDigit() && part.at(1).isDigit();
    *ok = *ok && good;
    return good ? part.toInt() : 0;
}

} // namespace

// Example: "310124" gives 31 Jan 2024. "3101" fails on the year pair and "310224" parses but
// QDate(2024, 2, 31) is invalid, so both return today. Years are always 2000..2099.
QDate UnitDate(const QString &ddmmyy, const QDate &today)
{
    bool ok = true;
    const int day = Digits(ddmmyy, 0, &ok);
    const int month = Digits(ddmmyy, 2, &ok);
    const int year = 2000 + Digits(ddmmyy, 4, &ok);
    const QDate date(year, month, day);
    return ok && date.isValid() ? date : today;
}

// Example: "246000" parses as digits, but hour 24 is not a valid QTime, so now is returned.
QTime UnitTime(const QString &hhnnss, const QTime &now)
{
    bool ok = true;
    const int hour = Digits(hhnnss, 0, &ok);
    const int minute = Digits(hhnnss, 2, &ok);
    const int second = Digits(hhnnss, 4, &ok);
    const QTime time(hour, minute, second);
    return ok && time.isValid() ? time : now;
}

TUnitRecordCapture::TUnitRecordCapture(TAppContext &context, TDispensingStore &store, TMasterData &masterData,
    const TUnitRegistry &registry, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FStore(store)
    , FMasterData(masterData)
    , FRegistry(registry)
    , FOwnDelivery(new TRecordDelivery(context, store, this))
    , FDelivery(FOwnDelivery)
{
}

void TUnitRecordCapture::SetDelivery(TRecordDelivery *delivery)
{
    // A null delivery falls back to the own one, and the three stored settings are pushed again so
    // the new delivery runs with the same ones.
    FDelivery = delivery ? delivery : FOwnDelivery;
    FDelivery->SetSoftware(FSoftware);
    FDelivery->SetTransmit(FTransmit);
    FDelivery->SetOrderLookup(FLookup);
}

void TUnitRecordCapture::SetSoftware(TSoftware software)
{
    FSoftware = software;
    FDelivery->SetSoftware(software);
}

void TUnitRecordCapture::SetOrderLookup(TOrderLookup *lookup)
{
    FLookup = lookup;
    FDelivery->SetOrderLookup(lookup);
}

void TUnitRecordCapture::SetTransmitToEDP(bool on)
{
    FTransmit = on;
    FDelivery->SetTransmit(on);
}

TDispensingRecord TUnitRecordCapture::Derive(const QString &werknummer, const QString &auftrag, const QString &date,
    const QString &time, const QString &quality, int position, int menge, int user)
{
    // The clock is read once, so the date and time fallbacks share one moment.
    const QDateTime now = FClock();
    TDispensingRecord r;
    r.MobidosUnit = true;
    r.Werknummer = werknummer;
    r.Ordernumber = auftrag;
    r.Auftrag = PadLeft(auftrag, 11, QLatin1Char('0'));
    r.Quality = quality;
    r.Position = QString::number(position);
    r.Abgabemenge = QString::number(menge);
    r.Datum = date;
    r.DispensingDate = UnitDate(date, now.date());
    // Milliseconds are dropped so the fallback has whole seconds like a unit's time.
    const QTime realTime(now.time().hour(), now.time().minute(), now.time().second());
    r.DispensingTime = UnitTime(time, realTime);
    // Parsing against a null fallback tells whether the unit's own time was valid; only then does
    // Uhrzeit take its first four characters (hhnn), otherwise the clock's hhmm.
    const bool timeValid = UnitTime(time, QTime()).isValid();
    r.Uhrzeit = timeValid ? time.left(4) : now.toString(QStringLiteral("hhmm"));
    r.SequenceNumber = PadLeft(QString::number(position), 4, QLatin1Char('0'));
    r.Usernumber = PadLeft(QString::number(user), 3, QLatin1Char('0'));
    const QString username = FMasterData.Username(user);
    r.Username = username.isNull() ? QStringLiteral("") : username;
    r.Productnumber = PadLeft(quality, 3, QLatin1Char('0'));
    r.Productname = FMasterData.ProduktQualityBezeichnung(quality).Designation;
    // Without a master-data designation the quality number without leading zeros stands as the
    // name.
    if (r.Productname.isEmpty())
        r.Productname = WithoutLeadingZeros(quality);
    r.Designation = r.Productname;
    // Example: registry ID "7" gives KMX "L7", UnitNumber 7 and ADR 107; an unknown serial gives
    // "L", UnitNumber 0 and ADR 100.
    r.KMX = FRegistry.UnitName(werknummer);
    r.UnitNumber = r.KMX.mid(1).toInt();
    r.ADR = static_cast<quint8>(r.UnitNumber + 100);
    r.POINT = 1;
    // Millilitres to litres: 1250 gives 1.25 and status 1, 400 gives 0.4 and status 2.
    r.Volume = menge * 0.001;
    r.Status = r.Volume >= 0.5 ? 1 : 2;
    return r;
}

bool TUnitRecordCapture::CheckOrderAlreadySaved(
    const QString &auftrag, const QString &position, const QDate &datum, const QTime &uhrzeit, bool &saved)
{
    QString error;
    // Returns whether the query ran without error; the answer itself comes back in saved, and an
    // error is written to the ini file.
    saved = FStore.OrderAlreadySaved(auftrag, position, datum, uhrzeit, &error);
    if (!error.isEmpty())
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    return error.isEmpty();
}

bool TUnitRecordCapture::AlreadyStored(
    const QString &ordernumber, double liter, const QDate &datum, const QTime &uhrzeit)
{
    TDispensingRecord probe;
    probe.Ordernumber = ordernumber;
    probe.Volume = liter;
    probe.DispensingDate = datum;
    probe.DispensingTime = uhrzeit;
    QString error;
    const bool found = FStore.AlreadyStored(probe, &error);
    if (FContext.Output().DebugMode())
        FContext.Output().MonitorStatusAusgabe(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))
            + (found ? QStringLiteral(" # *** already stored ***") : QStringLiteral(" # *** saved ***")));
    return found;
}

void TUnitRecordCapture::CaptureEnd(const QString &werknummer, const QString &auftrag, const QString &date,
    const QString &time, const QString &clientIp, const QString &quality, int position, int menge, int user,
    int dispensingPoint)
{
    // Runs before storing, whatever the store's outcome turns out to be.
    if (FMarkDone)
        FMarkDone(werknummer);
    TDispensingRecord r = Derive(werknummer, auftrag, date, time, quality, position, menge, user);
    r.UnitPoint = dispensingPoint;
    // Captured so the completion uses the delivery that stored the record even if SetDelivery
    // changes FDelivery before it runs.
    TRecordDelivery *delivery = FDelivery;
    delivery->Store(r, TRecordSource::Unit, {},
        [this, delivery, clientIp, werknummer, auftrag, position](
            TDispensingRecord &stored, const TStoreResult &result) {
            // Not stored: not acknowledged, the unit repeats the packet and
            // then the database may take it.
            if (result.Stored && !clientIp.isEmpty() && FAcknowledge)
                FAcknowledge(clientIp, werknummer, auftrag, position);
            // Only a row the store reports as new is handed on; a repeat is at most acknowledged.
            if (result.New)
                delivery->Deliver(stored, TRecordSource::Unit);
        });
}
