// DRACAR+ answers: the first byte chooses CheckOpenOrder or Transact. A
// transact answer's status message never grows past the 25 characters the
// record's field holds.
#include <cstdlib>

#include "DracarAnswer.h"
#include "FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = Bytes(data + 1, size - 1);
    if (data[0] & 1) {
        const TDracarTransact transact = ReadDracarTransact(body);
        if (transact.StatusMessage.size() > 25)
            abort();
        transact.StatusChar();
    } else {
        ReadDracarCheck(body).Released();
    }
    return 0;
}
