// The controller bus from the receiving end: every line a controller could
// send goes through the frame check, the dispatch by telegram type and the
// KMX II / KMX III status evaluation, against a throwaway database.
//
// Input: first byte selects the release mode and whether the lines arrive as
// simulated lines (no check digits) or framed by BuildFrame so they pass the
// frame check; the rest is split at line feeds into telegrams.
#include <cstdlib>

#include "AppContext.h"
#include "BusMaster.h"
#include "FuzzEnv.h"
#include "IniFile.h"
#include "KmxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TFuzzEnv &env = TFuzzEnv::Instance();
    const uint8_t mode = data[0];
    static int lastOrdercheck = -1;
    const int ordercheck = mode & 3;
    if (ordercheck != lastOrdercheck) {
        env.Context().Ini().WriteString(
            QStringLiteral("Administration"), QStringLiteral("Ordercheck"), QString::number(ordercheck));
        lastOrdercheck = ordercheck;
    }
    // One engine for the whole run, as on a bus that runs for months: the
    // point matrix and the pending lists carry over from input to input.
    static TBusMaster &engine = *new TBusMaster(env.Context(), env.Connection());
    const QStringList lines = Latin1Text(data + 1, size - 1).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        switch ((mode >> 2) & 3) {
        case 0:
            engine.DataTelegram(line, true);
            break;
        case 1:
            engine.DataTelegram(line, false);
            break;
        default:
            // Behind a valid frame: the evaluators see the text as it is.
            engine.DataTelegram(BuildFrame(line.startsWith(QLatin1Char('>')) ? line.mid(1) : line), false);
            break;
        }
    }
    for (const auto &row : engine.State().KMX)
        for (const int state : row)
            if (state < 0 || state > 9)
                abort();
    return 0;
}
