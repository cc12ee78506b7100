// VaudisX JSON answers: the order answer with the release decision, the
// diagnostic, heartbeat and database status, and the log dump. The first
// byte chooses.
#include "FuzzEnv.h"
#include "VaudisXAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = Bytes(data + 1, size - 1);
    QString text;
    bool ok = false;
    switch (data[0] % 5) {
    case 0:
        VaudisXAnswer::Release(VaudisXAnswer::ParseOrder(body), QStringLiteral("42"), 1.5);
        break;
    case 1:
        VaudisXAnswer::DiagnosticOk(body);
        break;
    case 2:
        VaudisXAnswer::HeartbeatOk(body, &text);
        break;
    case 3:
        VaudisXAnswer::DbStatusOk(body, &text);
        break;
    default:
        VaudisXAnswer::Dump(body, &ok);
        break;
    }
    return 0;
}
