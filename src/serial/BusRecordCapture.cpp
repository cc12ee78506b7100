/*
 * Builds one dispensing record from a controller's end report, fills in its date, time, product
 * and cost centre, and passes it to a record delivery that stores it and hands it on. The delivery
 * is the capture's own one until SetDelivery installs another. Each setter keeps its value in a
 * field and also forwards it to the current delivery, so a delivery set later still gets the
 * settings made before. CaptureEnd reports the stored flag to the caller from inside the
 * delivery's completion. Only a record stored for the first time then raises RecordStored and is
 * delivered on.
 */
#include "BusRecordCapture.h"

#include "AppContext.h"
#include "DispensingStore.h"
#include "IniFile.h"
#include "KmxCodec.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "RecordDelivery.h"

namespace {

// Reads count characters starting at from as an integer. ok is false when the text is too short or
// any of those characters is not a digit, and the result is then 0. Example: Digits("150324", 2,
// 2) reads "03" and gives 3; Digits("15", 2, 2) reads "" and gives 0 with ok false.
int Digits(const QString &text, qsizetype from, qsizetype count, bool *ok)
{
    const QString part = text.mid(from, count);
    *ok = part.size() == count;
    for (const QChar c : part)
        *ok = *ok && c.isDigit();
    return *ok ? part.toInt() : 0;
}

} // namespace

TBusRecordCapture::TBusRecordCapture(TAppContext &context, TDispensingStore &store, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FStore(store)
    , FCostCentres(context.Paths().DirUserData + QStringLiteral("qnt.dat"))
    , FOwnDelivery(new TRecordDelivery(context, store, this))
    , FDelivery(FOwnDelivery)
{
}

void TBusRecordCapture::SetDelivery(TRecordDelivery *delivery)
{
    // A null argument falls back to the own delivery. The kept software, transmit flag and lookup
    // are pushed again, because a swapped-in delivery has received none of them.
    FDelivery = delivery ? delivery : FOwnDelivery;
    FDelivery->SetSoftware(FSoftware);
    FDelivery->SetTransmit(FTransmitToEDP);
    FDelivery->SetOrderLookup(FLookup);
}

void TBusRecordCapture::SetSoftware(TSoftware software)
{
    FSoftware = software;
    FDelivery->SetSoftware(software);
}

void TBusRecordCapture::SetTransmitToEDP(bool on)
{
    FTransmitToEDP = on;
    FDelivery->SetTransmit(on);
}

void TBusRecordCapture::SetOrderLookup(TOrderLookup *lookup)
{
    FLookup = lookup;
    FDelivery->SetOrderLookup(lookup);
}

QDateTime TBusRecordCapture::ParseDateTime(const QString &datum, const QString &uhrzeit, const QDateTime &now)
{
    bool okDay = false, okMonth = false, okYear = false, okHour = false, okMinute = false;
    const int day = Digits(datum, 0, 2, &okDay);
    const int month = Digits(datum, 2, 2, &okMonth);
    // The two-digit year is read as 20YY: "150324" gives 15 March 2024.
    const int year = 2000 + Digits(datum, 4, 2, &okYear);
    const int hour = Digits(uhrzeit, 0, 2, &okHour);
    const int minute = Digits(uhrzeit, 2, 2, &okMinute);
    const QDate date(year, month, day);
    // An out-of-range value makes the QDate or QTime invalid, and that part is then taken from the
    // clock. For example, "2560" has hour 25, so timeOk is false.
    const QTime time(hour, minute, 0);
    // Only the part that cannot be read is taken from the clock, as for the
    // units: a valid time beside a garbled date must stay the controller's,
    // or the same end report a second later no longer counts as a repeat.
    const bool dateOk = okDay && okMonth && okYear && date.isValid();
    const bool timeOk = okHour && okMinute && time.isValid();
    return QDateTime(
        dateOk ? date : now.date(), timeOk ? time : QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

void TBusRecordCapture::CaptureEnd(QChar Buchstabe, int Status, int ADR, int POINT, double Liter,
    const QString &Abgabemenge, const QString &Auftrag, const QString &Order, const QString &Datum,
    const QString &Uhrzeit, const QString &Bediener, const QString &SequenceNo, TCaptured captured)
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
    // The position is left-padded with '0' to four characters, so "12" is stored as "0012".
    record.SequenceNumber = PadLeft(SequenceNo, 4, QLatin1Char('0'));
    // FClock is the current time unless SetClock replaced it. It is used only for the part of the
    // date or time that cannot be read.
    const QDateTime when = ParseDateTime(Datum, Uhrzeit, FClock());
    record.DispensingDate = when.date();
    record.DispensingTime = when.time();

    // When no product is found for the address and point, product number, name and designation
    // keep the record's defaults. Quality is copied from Productnumber in both cases.
    const TProduct product = FStore.Product(ADR, POINT);
    if (product.Found) {
        // Quality 7 becomes "007".
        record.Productnumber = PadLeft(QString::number(product.Quality), 3, QLatin1Char('0'));
        record.Productname = product.Qualityname;
        record.Designation = product.Designation;
    }
    record.Quality = record.Productnumber;

    // Read once before the store starts and carried into the completion. It decides whether a new
    // record raises RecordStored.
    const bool byOrderUpdate = FDelivery->StoredByOrderUpdate(TRecordSource::Point);
    // Store calls this on the record. A missing file gives an empty cost centre without a warning;
    // only an unreadable file sets error and logs one.
    const auto costCentre = [this](TDispensingRecord &r) {
        QString error;
        r.CostCentre = FCostCentres.CostCentre(r.Ordernumber, &error);
        if (!error.isEmpty())
            FContext.Logger().Warning(QStringLiteral("SaveResultData Error: ") + error);
    };
    // Copied so that the completion hands the record to the delivery that stored it, even if
    // SetDelivery replaces FDelivery before the completion runs on a later event-loop pass.
    TRecordDelivery *delivery = FDelivery;
    delivery->Store(record, TRecordSource::Point, costCentre,
        [this, delivery, byOrderUpdate, captured = std::move(captured)](
            TDispensingRecord &stored, const TStoreResult &result) {
            // The end is acknowledged before the record goes on: the
            // controller need not wait for the DMS.
            if (captured)
                captured(result.Stored);
            // A repeat is acknowledged again, and not handed on.
            if (!result.New)
                return;
            // A record written by the order update raises no signal, but it is still delivered.
            if (!byOrderUpdate)
                emit RecordStored(stored);
            delivery->Deliver(stored, TRecordSource::Point);
        });
}
