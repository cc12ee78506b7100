/*
 * Sends connector texts to the XML tab, dropping debug-only texts outside debug mode.
 */
#include "ConnectorMonitor.h"

#include "MonitorOutput.h"

void TConnectorMonitor::ShowDebug(const QString &text) const
{
    if (FDebug)
        FOutput.XmlDebugMessage(text);
}

void TConnectorMonitor::ShowAlways(const QString &text) const { FOutput.XmlDebugMessage(text); }
