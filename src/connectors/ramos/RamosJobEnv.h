#pragma once

#include <QString>

class TAppContext;
class TConnectorNetwork;

// What a RAMOS job needs besides its own arguments. The jobs run on the main
// thread, so transmissions update the records on the main connection.
struct TRamosJobEnv
{
    TAppContext &Context;
    TConnectorNetwork &Network;
    QString ConnectionName; // the dispensing database
    int TimeoutMs = 20000;
};
