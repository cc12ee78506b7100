#pragma once

#include <functional>

#include <QChar>
#include <QDate>
#include <QString>

#include "Software.h"

class TOrderLookup;

// In/out state of one local release check, as the caller reads it afterwards.
struct TReleaseCheckState
{
    QChar CheckChar = QLatin1Char('N');
    bool OK = false;
    QString Freigabeposition;
    double dAuftragsmenge = 0.0;
    QString sQuality;
    QString AuftragsStatus;
};

// The local release check against the open order list: the order must be on
// the list (at the requested position where positions count), the requested
// litres must not exceed the ordered ones (0 ordered means no limit), and the
// order's quality must be the point's quality, its family (same tens, units 0,
// smaller) or 0 for any product.
class TReleaseDecision
{
public:
    TReleaseDecision() = default;

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetOrderLookup(TOrderLookup *lookup) { FLookup = lookup; }
    // "automaster.ini" in the settings folder; written for Autoline CSV releases.
    void SetAutomasterFile(const QString &file) { FAutomasterFile = file; }
    void SetToday(std::function<QDate()> today) { FToday = std::move(today); }

    void AuftragsfreigabeCheck(const QString &auftragsnummer, const QString &sPosition, double liter, int quality,
        bool bPosition, const QString &sKMX, const QString &sZP, TReleaseCheckState &state) const;

private:
    void FixedColumnCheck(const QString &auftragsnummer, const QString &sPosition, int position, double liter,
        int quality, bool bPosition, const QString &sKMX, const QString &sZP, TReleaseCheckState &state) const;
    void SemicolonListCheck(const QString &auftragsnummer, double liter, int quality, const QString &sKMX,
        const QString &sZP, TReleaseCheckState &state) const;
    void WriteAutomasterSection(const QString &order, const QStringList &fields) const;

    TSoftware FSoftware = pFile;
    TOrderLookup *FLookup = nullptr;
    QString FAutomasterFile;
    std::function<QDate()> FToday = [] { return QDate::currentDate(); };
};

// Litres with two decimals as the status texts show them.
QString LiterText(double liter);
