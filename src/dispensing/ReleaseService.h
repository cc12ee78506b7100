#pragma once

#include <QString>

#include "ReleaseRequest.h"
#include "Software.h"

// Answers release questions for the systems it speaks for: the DMS
// connectors, and the router that hands each question to its connector.
class TReleaseService
{
public:
    virtual ~TReleaseService() = default;
    // The configured URL of the order service (trimmed), empty when none is set.
    virtual QString OrderServiceUrl(TSoftware software) const = 0;
    // The verdict comes back later, on the main thread, through the router.
    virtual void RequestRelease(const TReleaseRequest &request) = 0;
};

// Takes verdicts: the bus for its points, the units for theirs.
class TVerdictSink
{
public:
    virtual ~TVerdictSink() = default;
    virtual void ApplyVerdict(const TReleaseVerdict &verdict) = 0;
};
