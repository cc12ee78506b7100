/*
 * Routes evaluation texts to the monitor output: monitor lines are trimmed and shown only in debug
 * mode, while release texts also always go to status panel 3.
 */
#include "BusState.h"

#include "AppContext.h"

void TEvaluationContext::Monitor(const QString &text) const
{
    if (App.Output().DebugMode())
        App.Output().MonitorStatusAusgabe(text.trimmed());
}

void TEvaluationContext::ShowRelease(const QString &text) const
{
    Monitor(text);
    App.Output().StatusAnzeige(3, text);
}
