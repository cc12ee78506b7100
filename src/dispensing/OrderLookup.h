#pragma once

#include <QString>
#include <QStringList>

// The release check's view of the open order list. The list keeps an index by
// order number, so a request looks up one order instead of scanning the whole
// list.
class TOrderLookup
{
public:
    virtual ~TOrderLookup() = default;

    // The raw entry lines of one order, in list order. Fixed-column formats:
    // key is the order number left-padded with "0" to 11 characters, matched
    // against the 11 characters at the DMS's column start (7, or 20 for
    // Autoline CN) after blanks were replaced by "0". Autoline CSV: key is the
    // order number without leading zeros, matched against the text before the
    // first ";".
    virtual QStringList OrderLines(const QString &key) const = 0;

    // Removes the dispensed position of an order after a finished dispensing;
    // order without leading zeros, position as four digits.
    virtual bool DeleteOrdernumberPosition(const QString &order, const QString &position) = 0;
};
