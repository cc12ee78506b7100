#pragma once

#include "Software.h"

// A part of the window whose presence depends on the connected system. The
// system selection tells each of them the system chosen; what of it shows,
// and under which labels, is the part's own business.
class TSystemGroup
{
public:
    virtual ~TSystemGroup() = default;

    // The connected system, at start and after every change.
    virtual void ShowFor(TSoftware software) = 0;
    // Debug mode or the system changed: controls that only debug mode shows,
    // and only for some systems.
    virtual void ShowDebugFor(TSoftware software, bool debug)
    {
        static_cast<void>(software);
        static_cast<void>(debug);
    }
};
