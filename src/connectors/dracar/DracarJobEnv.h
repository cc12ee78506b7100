#pragma once

#include <QString>

#include "DracarSoap.h"

class TAppContext;
class TConnectorNetwork;

// What a DRACAR+ job needs besides its own arguments. The jobs run on the
// main thread, so transmissions update the records on the main connection.
struct TDracarJobEnv
{
    TAppContext &Context;
    TConnectorNetwork &Network;
    QString ConnectionName; // the dispensing database
    QString Namespace = QString::fromLatin1(DRACAR_DEFAULT_NAMESPACE);
    int TimeoutMs = 20000;
};
