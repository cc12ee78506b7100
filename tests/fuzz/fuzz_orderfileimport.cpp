// The DMS order files: plain, Visma, Autoline, JobDetails XML and the
// Autoline CSV file, imported through the real import tick from the exchange
// folder into an order list. The list saved as "Ordernumber.txt" must read
// back to the same entries, or a restart would lose or change open orders.
//
// Input: first byte selects the variant, the rest is the order file.
#include <array>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>

#include "AppContext.h"
#include "FuzzEnv.h"
#include "IniFile.h"
#include "OrderFileImport.h"
#include "OrderList.h"

namespace {

constexpr std::array<TSoftware, 5> VARIANTS { pFile, pVisma, pAutoline, pADP, pAutolineCSV };

void PrepareOnce(TFuzzEnv &env)
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const TIniFile ini = env.Context().Ini();
    ini.WriteString(
        QStringLiteral("Administration"), QStringLiteral("Network"), env.Path() + QStringLiteral("/exchange"));
    ini.WriteString(QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0001"));
    ini.WriteFlag(QStringLiteral("Visma"), QStringLiteral("Order"), true);
    ini.WriteFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml"), true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TFuzzEnv &env = TFuzzEnv::Instance();
    PrepareOnce(env);
    const TSoftware software = VARIANTS[data[0] % VARIANTS.size()];

    TOrderList orders;
    orders.SetFormat(OrderFormatFor(software));
    TOrderFileImport orderImport(env.Context(), orders);
    orderImport.SetSoftware(software);
    qint64 now = 0;
    orderImport.SetClock([&now]() -> qint64 { return now; });
    int result = irNoFile;
    QObject::connect(&orderImport, &TOrderFileImport::ImportFinished, [&result](int r) { result = r; });
    orderImport.SetQualityLookup(QualityLookupFromDatabase(env.Connection()));
    const QString path = orderImport.ImportFilePath();
    if (path.isEmpty())
        abort();
    env.WriteFile(QStringLiteral("exchange/") + QFileInfo(path).fileName(), Bytes(data + 1, size - 1));
    // Seen once, taken at the next look after every settle time.
    orderImport.TimerFileImportTimer();
    now += TOrderFileImport::UNTERMINATED_SETTLE_TIME.count();
    orderImport.TimerFileImportTimer();
    for (int i = 0; i < 100000 && orderImport.Busy(); ++i)
        QCoreApplication::processEvents();
    orderImport.Stop();
    QFile::remove(path);
    if (result != irImported)
        return 0;

    const QString saved = env.Context().Paths().DirUserData + QStringLiteral("Ordernumber.txt");
    TOrderList reloaded;
    reloaded.SetFormat(orders.Format());
    reloaded.SetDecimalSeparator(orders.DecimalSeparator());
    reloaded.LoadFromFile(saved, QStringLiteral("0001"));
    if (reloaded.Entries() != orders.Entries())
        abort();
    return 0;
}
