#pragma once

#include <QString>

#include "MaximoRequest.h"

class TAppContext;
class TConnectorNetwork;

// What a Maximo work-order check needs besides its own arguments.
struct TMaximoJobEnv
{
    TAppContext &Context;
    TConnectorNetwork &Network;
    QString Namespace = QString::fromLatin1(MAXIMO_DEFAULT_NAMESPACE);
    int TimeoutMs = 20000; // transfer guard of the request
};
