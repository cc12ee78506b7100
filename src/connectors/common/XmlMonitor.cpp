/*
 * Passes XML text to the output's XmlDebugMessage; ShowDebug does so only when FDebug is set.
 */
#include "XmlMonitor.h"

#include "MonitorOutput.h"

void TXmlMonitor::ShowDebug(const QString &text) const
{
    if (FDebug)
        FOutput.XmlDebugMessage(text);
}

void TXmlMonitor::ShowAlways(const QString &text) const { FOutput.XmlDebugMessage(text); }
