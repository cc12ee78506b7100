// RAMOS answers: the first byte chooses the order check or the transaction.
#include "FuzzEnv.h"
#include "RamosDocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = Bytes(data + 1, size - 1);
    if (data[0] & 1)
        ReadRamosTransaction(body);
    else
        ReadRamosOrderCheck(body);
    return 0;
}
