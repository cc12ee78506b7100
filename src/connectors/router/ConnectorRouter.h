#pragma once

#include <array>
#include <functional>

#include "NetworkRelease.h"
#include "OrderRequestDispatcher.h"
#include "ReleaseService.h"
#include "Software.h"

class QSqlRecord;

// Hands the release questions of the bus and of the units, and the resend of a
// stored record, to the connector of the system they are asked for. Each
// connector registers the systems it speaks for; a system without a
// connector has no order-service URL, so the engines treat it as "no web
// service configured".
class TConnectorRouter : public TOrderRequestDispatcher, public TUnitRequestDispatcher
{
public:
    // Sends one stored dispensing again (double-click in the data view).
    using TResendHandler = std::function<void(const QSqlRecord &record)>;

    void RegisterSerial(TSoftware software, TOrderRequestDispatcher *dispatcher);
    void RegisterUnits(TSoftware software, TUnitRequestDispatcher *dispatcher);
    void RegisterResend(TSoftware software, TResendHandler handler);

    // False when the system has no resend.
    bool Resend(TSoftware software, const QSqlRecord &record) const;
    bool HasResend(TSoftware software) const;

    // Where the verdicts go: the bus takes those of its points, the units
    // theirs. Without a sink a verdict is dropped.
    void SetSinks(TVerdictSink *points, TVerdictSink *units);
    // A connector's verdict, on the main thread.
    void Answer(const TReleaseVerdict &verdict) const;

    QString XmlUrl(TSoftware software) const override;
    void StartOrderRequest(const TOrderRequest &request) override;
    void StartUnitOrderRequest(const TUnitOrderRequest &request) override;

private:
    static bool Valid(TSoftware software) { return software >= 0 && software < SOFTWARE_COUNT; }

    std::array<TOrderRequestDispatcher *, SOFTWARE_COUNT> FSerial {};
    std::array<TUnitRequestDispatcher *, SOFTWARE_COUNT> FUnits {};
    std::array<TResendHandler, SOFTWARE_COUNT> FResend {};
    TVerdictSink *FPoints = nullptr;
    TVerdictSink *FUnitSink = nullptr;
};
