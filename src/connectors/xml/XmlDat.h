#pragma once

#include <QString>

// The order item an order request found, kept for the dispensing report.
struct TXmlDatEntry
{
    QString OrderNo;
    QString SparepartNo;
    QString CountryCode;
    QString Region;
    QString Dealer;
    QString OrderItemId;
    double StocksTypeOrder = 0.0;
};

// "xml.dat" in the settings folder: one section per requester (unit serial
// number, or address character + point character). Requester names come from
// the network and are used as sections only when they are safe INI names.
class TXmlDat
{
public:
    explicit TXmlDat(const QString &settingsFolder);

    static QString SerialSection(int kmx, int point);

    bool Write(const QString &section, const TXmlDatEntry &entry, QString *error = nullptr) const;
    // Reads the section (missing keys empty, stocks 0) and erases it.
    TXmlDatEntry Take(const QString &section) const;

    const QString &FileName() const { return FFileName; }

private:
    QString FFileName;
};
