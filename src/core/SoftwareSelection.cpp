/*
 * Keeps the selected connected system in step with the [Administration] section of the ini file.
 * Load reads it, Request changes it after asking about listed orders, and ApplyTransferRule
 * derives the network-timer request and the EDV flag from it. While the start-up flag is set,
 * Request does nothing and ApplyTransferRule writes nothing.
 */
#include "SoftwareSelection.h"

#include "SoftwareProfile.h"

namespace {

const QString SECTION = QStringLiteral("Administration");

} // namespace

TSoftwareSelection::TSoftwareSelection(const TIniFile &ini, QObject *parent)
    : QObject(parent)
    , FIni(ini)
{
}

TSoftware TSoftwareSelection::Load()
{
    // A missing key is read as "0"; turning the text into a system is left to SoftwareFromText.
    FSoftware = SoftwareFromText(FIni.ReadString(SECTION, QStringLiteral("Software"), QStringLiteral("0")));
    return FSoftware;
}

TSoftwareSelection::TRequestResult TSoftwareSelection::Request(TSoftware software, const std::function<bool()> &confirm)
{
    if (FProgrammstart)
        return srIgnored;
    // The question is only asked when the system really changes and the order-count seam reports
    // entries; without a count seam it is never asked.
    if (software != FSoftware && FOrderCount && FOrderCount() > 0) {
        const std::function<bool()> &question = confirm ? confirm : FConfirmSwitch;
        if (!question || !question())
            return srRefused;
        emit ClearOrdersRequested();
    }
    // A failed write is only signalled: the selection still changes in memory and SoftwareChanged
    // is still emitted.
    if (!FIni.WriteString(SECTION, QStringLiteral("Software"), QString::number(static_cast<int>(software))))
        emit WriteFailed(QStringLiteral("Software"));
    FSoftware = software;
    emit SoftwareChanged(software);
    return srChanged;
}

bool TSoftwareSelection::ApplyTransferRule(bool jaChecked)
{
    emit NetworkTimerRequested(SoftwareProfile(FSoftware).NetworkTimer);
    const bool transfer = TransferFlag(FSoftware, jaChecked);
    emit TransferFlagChanged(transfer);
    if (!FProgrammstart
        && !FIni.WriteString(SECTION, QStringLiteral("EDV"), transfer ? QStringLiteral("1") : QStringLiteral("0")))
        emit WriteFailed(QStringLiteral("EDV"));
    return transfer;
}
