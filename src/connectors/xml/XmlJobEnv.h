#pragma once

#include <QDir>
#include <QString>

#include "Software.h"

class TAppContext;
class TConnectorNetwork;

// What every XML job needs besides its own arguments. The jobs run their
// exchange asynchronously on the main thread, so they share the main
// database connection without a lock.
struct TXmlJobEnv
{
    TAppContext &Context;
    TConnectorNetwork &Network;
    QString ConnectionName; // the dispensing database
    TSoftware Software = pEcaros;
    int TimeoutMs = 20000; // transfer guard of each exchange
    QString TestAnswerFolder = QDir::currentPath(); // where "updateorder.xml" and "alive.xml" are read in test mode
};
