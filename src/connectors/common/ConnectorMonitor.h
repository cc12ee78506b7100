#pragma once

#include <QString>

class TMonitorOutput;

// The XML tab as the connectors see it: document texts only in debug mode,
// error messages always. Callers never pass credentials here.
class TConnectorMonitor
{
public:
    TConnectorMonitor(TMonitorOutput &output, bool debug)
        : FOutput(output)
        , FDebug(debug)
    {
    }

    bool Debug() const { return FDebug; }
    // Shown only when the job started in debug mode.
    void ShowDebug(const QString &text) const;
    // Shown in every mode.
    void ShowAlways(const QString &text) const;

private:
    TMonitorOutput &FOutput;
    bool FDebug;
};
