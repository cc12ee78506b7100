#include "ReleaseRequest.h"

void RegisterReleaseTypes()
{
    qRegisterMetaType<TReleaseRequest>();
    qRegisterMetaType<TReleaseVerdict>();
}
