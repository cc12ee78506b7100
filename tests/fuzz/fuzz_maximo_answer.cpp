// A Maximo work-order answer: read, shown in the monitor and judged for a
// fixed order.
#include "FuzzEnv.h"
#include "MaximoAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TMaximoWorkOrder workOrder = ReadMaximoAnswer(Bytes(data, size));
    workOrder.Joined();
    MaximoReleases(workOrder, QStringLiteral("12345"));
    return 0;
}
