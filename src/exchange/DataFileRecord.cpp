#include "DataFileRecord.h"

#include <cmath>

#include "DispensingRecord.h"
#include "KmxCodec.h"

namespace {

// A unit's line takes status 2 below this many litres, as a controller's does.
constexpr double FULL_DISPENSING_LITRES = 0.5;
constexpr int UNIT_ADDRESS_OFFSET = 100;

} // namespace

bool IsUnitKmx(const QString &kmx) { return kmx.size() > 1 && kmx.at(0) == QLatin1Char('L'); }

TDispensingRecord DataFileRecord(const TDispensingRecord &stored, int quantityUnit)
{
    TDispensingRecord record = stored;
    const int unit = quantityUnit > 0 ? quantityUnit : 1000;
    record.Auftrag = PadLeft(stored.Ordernumber.trimmed(), 11, QLatin1Char('0'));
    record.Abgabemenge = QString::number(std::llround(stored.Volume * unit));
    record.Datum = stored.DispensingDate.toString(QStringLiteral("ddMMyy"));
    record.Uhrzeit = stored.DispensingTime.toString(QStringLiteral("hhmm"));
    if (IsUnitKmx(stored.KMX)) {
        // The unit's report looks like a controller's: one byte of address, so
        // unit 156 and above wrap as the report of a unit always did.
        record.ADR = static_cast<quint8>(UNIT_ADDRESS_OFFSET + stored.KMX.mid(1).toInt());
        record.POINT = 1;
        record.Status = stored.Volume >= FULL_DISPENSING_LITRES ? 1 : 2;
    } else {
        record.ADR = stored.KMX.isEmpty() ? 0 : AddressNumber(stored.KMX.at(0));
    }
    return record;
}
