#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "ReleaseMode.h"
#include "ReleaseService.h"
#include "Software.h"

class TAppContext;
class TPendingRequests;
class TReleaseDecision;

// Decides the release requests of the units: the administrator's release
// mode, the local order-list check for the file-based DMSs (and COSware), or
// a parked request that a DMS connector answers later.
class TNetworkRelease : public QObject, public TVerdictSink
{
    Q_OBJECT

public:
    // Sends telegram 9: address, serial number, status, order, position.
    using TSendStatus = std::function<void(
        const QString &ip, const QString &werknummer, int status, const QString &auftrag, int position)>;

    TNetworkRelease(TAppContext &context, TPendingRequests &pending, QObject *parent = nullptr);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetDecision(const TReleaseDecision *decision) { FDecision = decision; }
    // The DMS connectors' side: the verdict comes back through ApplyVerdict.
    void SetDispatcher(TReleaseService *dispatcher) { FDispatcher = dispatcher; }
    void SetMode(std::function<TReleaseMode()> mode) { FMode = std::move(mode); }
    void SetSendStatus(TSendStatus send) { FSendStatus = std::move(send); }
    // The registry's unit number of a serial number (0 when unknown).
    void SetUnitNumber(std::function<int(const QString &werknummer)> lookup) { FUnitNumber = std::move(lookup); }

    static bool IsLocallyChecked(TSoftware software);

    void RequestFromUnit(const QString &werknummer, const QString &auftrag, const QString &clientIp,
        const QString &quality, int position, int menge);
    // The DMS consultation of a unit's request; the device simulator asks it
    // directly as well.
    void AskDms(const QString &werknummer, const QString &auftrag, const QString &quality, int position, int menge);
    // A DMS's verdict for a unit: telegram 9 to the unit whose request is parked.
    void ApplyVerdict(const TReleaseVerdict &verdict) override;
    void MarkRequestDone(const QString &werknummer);
    void RemoveStaleRequests();

    const QString &LastStatusText() const { return FLastStatusText; }
    // DMS consultations started (tests and the monitor).
    int Consultations() const { return FConsultations; }

signals:
    void StaleRemoved();

private:
    void ShowStatus(const QString &text);
    void Park(const QString &werknummer, const QString &auftrag, const QString &clientIp, const QString &quality,
        int position, int menge);

    TAppContext &FContext;
    TPendingRequests &FPending;
    TSoftware FSoftware = pFile;
    const TReleaseDecision *FDecision = nullptr;
    TReleaseService *FDispatcher = nullptr;
    std::function<TReleaseMode()> FMode = [] { return rmCheck; };
    TSendStatus FSendStatus;
    std::function<int(const QString &)> FUnitNumber = [](const QString &) { return 0; };
    QString FLastStatusText;
    int FConsultations = 0;
};
