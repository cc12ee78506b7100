#pragma once

#include <functional>

#include <QChar>
#include <QString>

#include "ReleaseMode.h"
#include "Software.h"

class TReleaseService;
class TReleaseDecision;

// KMX II quantities arrive in 1/1000 l, from controllers of the Tarvex 1000
// kind ([Administration] TVX1000) in 1/100 l.
inline int QuantityDivisor(bool tarvex1000) { return tarvex1000 ? 100 : 1000; }

// A point's release request as the bus decoded it.
struct TPointRequest
{
    int Adr = 0;
    int Point = 0;
    QChar AdrChar;
    QChar PointChar; // as sent to a connector
    QString PointText; // as shown in the status text
    QString Order; // 11 characters as received
    QString Position; // as received; "0000" for KMX II
    double Liter = 0.0; // checked against the order list
    double RequestedSum = 0.0; // asked of a web service
    int Quality = 0;
    bool bPosition = false;
};

struct TReleaseOutcome
{
    bool OK = false;
    QChar Reason;
    QString Freigabeposition;
    QString StatusText;
    // "L" waits for the web service; every other refusal is answered at once.
    bool AnswerNow() const { return OK || Reason != QLatin1Char('L'); }
};

// Decides a release request by the release mode: allow all, refuse all, or
// check (locally against the order list, or by asking the DMS's web service).
class TOrderRelease
{
public:
    explicit TOrderRelease(const TReleaseDecision &decision);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetDispatcher(TReleaseService *dispatcher) { FDispatcher = dispatcher; }
    void SetNetworkConnection(std::function<bool()> connected) { FNetworkConnection = std::move(connected); }

    TReleaseOutcome Decide(const TPointRequest &request, TReleaseMode mode) const;

private:
    TReleaseOutcome AskWebService(const TPointRequest &request) const;

    const TReleaseDecision &FDecision;
    TSoftware FSoftware = pFile;
    TReleaseService *FDispatcher = nullptr;
    std::function<bool()> FNetworkConnection = [] { return true; };
};
