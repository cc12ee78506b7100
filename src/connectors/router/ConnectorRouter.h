#pragma once

#include <array>
#include <functional>

#include "ReleaseService.h"
#include "Software.h"

class QSqlRecord;

// The question of a connector's test button: point 1 of the first controller
// asks for an order named by the time of day, position "0".
TReleaseRequest TestRequest(TSoftware software);

// Hands the release questions of the bus and of the units, and the resend of a
// stored record, to the connector of the system they are asked for, and the
// connectors' verdicts back to whoever asked. Each connector registers the
// systems it speaks for; a system without a connector has no order-service
// URL, so the engines treat it as "no web service configured".
class TConnectorRouter : public TReleaseService
{
public:
    // Sends one stored dispensing again (double-click in the data view).
    using TResendHandler = std::function<void(const QSqlRecord &record)>;

    void Register(TSoftware software, TReleaseService *service);
    void RegisterResend(TSoftware software, TResendHandler handler);

    // False when the system has no resend.
    bool Resend(TSoftware software, const QSqlRecord &record) const;
    bool HasResend(TSoftware software) const;

    // Where the verdicts go: the bus takes those of its points, the units
    // theirs. Without a sink a verdict is dropped.
    void SetSinks(TVerdictSink *points, TVerdictSink *units);
    // A connector's verdict, on the main thread.
    void Answer(const TReleaseVerdict &verdict) const;

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

private:
    static bool Valid(TSoftware software) { return software >= 0 && software < SOFTWARE_COUNT; }

    std::array<TReleaseService *, SOFTWARE_COUNT> FServices {};
    std::array<TResendHandler, SOFTWARE_COUNT> FResend {};
    TVerdictSink *FPoints = nullptr;
    TVerdictSink *FUnitSink = nullptr;
};
