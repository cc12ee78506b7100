#pragma once

#include <functional>

#include <QString>

struct TDispensingRecord;

// Counts per litre in the quantity field of a record's end report, by the
// record's KMX column: a KMX III and a LAN unit count millilitres (1000), a
// KMX II counts 1000 or, with the Tarvex 1000 option, 100.
using TQuantityUnitOf = std::function<int(const QString &kmx)>;

// A LAN unit's record: "L" followed by its unit number. A single "L" is the
// controller at address character L.
bool IsUnitKmx(const QString &kmx);

// What a data-file line shows of a stored dispensing, from the columns of its
// row alone: the order as the report carried it, the quantity in the report's
// unit, the date and time as DDMMYY and HHMM, and the point code's address
// and point (a unit counts as point 1 of "address" unit number + 100, kept in
// one byte). A unit's row keeps status 1 whatever it dispensed; its line
// carries 2 below 0.5 l. The line written at once and the line written later
// from the stored row both come from here, so the system gets the same line
// either way.
TDispensingRecord DataFileRecord(const TDispensingRecord &stored, int quantityUnit);
