// Volvo GDS JSON answers: the token service's answer or an answer to either
// record (the first byte chooses).
#include "FuzzEnv.h"
#include "VolvoRest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = Bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        VolvoRest::AccessToken(body);
        break;
    default: {
        const TValidate_Add_Oil_Type kind =
            (data[0] % 3 == 1) ? voValidate_Repair_Order_Response : voAdd_Oil_Transaction_Response;
        VolvoRest::Decode(body, kind).Success();
        break;
    }
    }
    return 0;
}
