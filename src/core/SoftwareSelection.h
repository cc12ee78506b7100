#pragma once

#include <functional>

#include <QObject>

#include "IniFile.h"
#include "Software.h"

// The choice of the connected system: the question when orders are listed,
// the stored ordinal ([Administration] Software) and the network-timer and
// transfer rule that follows from it. Views show the profile of the result.
class TSoftwareSelection : public QObject
{
    Q_OBJECT

public:
    enum TRequestResult
    {
        srIgnored, // during start-up
        srRefused, // the question about the listed orders was answered No
        srChanged,
    };

    explicit TSoftwareSelection(const TIniFile &ini, QObject *parent = nullptr);

    // [Administration] Software, with "File" for a missing, non-numeric or
    // out-of-range value.
    TSoftware Load();
    TSoftware TarvexSoftware() const { return FSoftware; }

    void SetProgrammstart(bool on) { FProgrammstart = on; }
    bool Programmstart() const { return FProgrammstart; }

    // Seams to the order list: how many entries it shows, and the question
    // whether to switch although it holds some (true = Yes).
    void SetOrderCount(std::function<int()> count) { FOrderCount = std::move(count); }
    void SetConfirmSwitch(std::function<bool()> confirm) { FConfirmSwitch = std::move(confirm); }

    // confirm, when given, answers the question instead of the seam.
    TRequestResult Request(TSoftware software, const std::function<bool()> &confirm = {});

    // Starts or stops the network timer and decides the transfer flag; the
    // flag is written to [Administration] EDV unless the program is starting.
    bool ApplyTransferRule(bool jaChecked);

signals:
    void SoftwareChanged(TSoftware software);
    void ClearOrdersRequested();
    void NetworkTimerRequested(bool run);
    void TransferFlagChanged(bool transfer);
    void WriteFailed(const QString &key);

private:
    TIniFile FIni;
    TSoftware FSoftware = pFile;
    bool FProgrammstart = true;
    std::function<int()> FOrderCount;
    std::function<bool()> FConfirmSwitch;
};
