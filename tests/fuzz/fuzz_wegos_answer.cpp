// WEGOS SOAP answers of the three RFC functions; the first byte chooses.
#include "FuzzEnv.h"
#include "WegosSoap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = Bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        WegosSoap::CheckReleased(WegosSoap::ParseCheckOpenOrd(body));
        break;
    case 1:
        WegosSoap::ImportBooked(WegosSoap::ParseImportPos(body));
        break;
    default:
        WegosSoap::ParseOpenOrders(body);
        break;
    }
    return 0;
}
