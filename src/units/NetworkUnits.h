#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "MasterData.h"
#include "Software.h"
#include "UnitPacket.h"

class QTimer;
class TAppContext;
class TUnitRecordCapture;
class TNetworkRelease;
class TOrderLookup;
class TPendingRequests;
class TReleaseDecision;
class TDispensingStore;
class TTelegramOutbox;
class TUnitLink;
class TUnitRegistry;
class TReleaseService;

// The network units as the main window runs them: the link, the registry and
// its file, the release and record engines, and the telegrams back.
class TNetworkUnits : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *REGISTRY_FILE = "Mobidos.stm";
    // Changes from packets reach the file at most this long after they were
    // made, and the file is written at most once in this time: a new unit
    // after a quiet spell is written at once, a flood of them once per
    // interval. Deletions and quality changes by the user are written at once.
    static constexpr std::chrono::milliseconds REGISTRY_SAVE_DELAY { 2000 };
    // The full registry is reported at most this often.
    static constexpr std::chrono::milliseconds REGISTRY_FULL_LOG_INTERVAL { 60000 };

    TNetworkUnits(TAppContext &context, const QString &connectionName, QObject *parent = nullptr);
    ~TNetworkUnits() override;

    // [NETWORK] UDP, Connect and Broadcast; the registry file.
    void ReadConfiguration();
    bool Connected() const { return FConnected; }
    // Applies the listener switch; outside start-up it is stored as well
    // (false: it could not be).
    bool SetUdpActive(bool on, bool startup = false);
    // False for 0 or a non-number (nothing changed), or when the port could
    // not be stored.
    bool ButtonSaveUdpPortClick(const QString &text);

    void SetSoftware(TSoftware software);
    void SetOrderLookup(TOrderLookup *lookup);
    void SetReleaseDecision(const TReleaseDecision *decision);
    void SetDispatcher(TReleaseService *dispatcher);
    void SetTransmitToEDP(bool on);
    // The database module closed or reopened its connection (restore): the
    // statements prepared on the old handle are prepared again on next use.
    void DatabaseConnectionChanged();
    // While held (a restore replaces the database), a unit's finished
    // dispensing is neither stored nor acknowledged: the unit repeats it and
    // the repetition after the hold is stored in the restored database.
    void SetRecordsHeld(bool held) { FRecordsHeld = held; }
    bool RecordsHeld() const { return FRecordsHeld; }

    void AddMobidosData(const QString &deviceId, const QString &firmware, const QString &ip, const QString &wlan,
        const QString &dateTime, int device);
    // The unit's quality; empty when the unit is new and the registry full.
    QString RegisterUnitFromOrderData(int kind, const QString &werknummer, const QString &ip);
    void GetOrderDataFromThread(const TUnitPacket &packet, const QString &clientIp);
    void SaveRegistry();
    bool RegistrySavePending() const;
    // Quality of the unit in a registry row, then written to the file.
    void SaveQuality(int row, const QString &quality);
    // Dealer values of a unit (T_KMX_XML under unit number + 100).
    TKmxCodes DealerValues(int row);
    bool SaveDealerValues(int row, const TKmxCodes &codes);
    // Removes a unit and writes the file at once, so that the deletion
    // survives a restart.
    void DeleteUnit(int row);
    // The designation of a quality ("011") from the master data.
    QString QualityDesignation(const QString &quality) const;

    TUnitLink &Link() const { return *FLink; }
    TUnitRegistry &Registry() const { return *FRegistry; }
    TPendingRequests &Pending() const { return *FPending; }
    TNetworkRelease &Release() const { return *FRelease; }
    TUnitRecordCapture &Records() const { return *FRecords; }
    TTelegramOutbox &Sender() const { return *FSender; }
    bool DeleteTimerActive() const;

signals:
    // A new unit was entered: the unit tab shows its details.
    void ShowMobidosData();

private:
    void HandlePacket(const TUnitPacket &packet, const QString &senderIp);
    void SendTelegram9(const QString &ip, const QString &werknummer, int status, const QString &auftrag, int position);
    int UnitNumber(int row) const;
    int LargestStoredUnitNumber() const;
    // Writes the registry once REGISTRY_SAVE_DELAY has passed: a unit asking
    // every few hundred milliseconds must not cost a synced file write each.
    void ScheduleRegistrySave();
    // A new unit: written now, or with the next save when one was written
    // within REGISTRY_SAVE_DELAY.
    void SaveRegistrySoon();
    void ReportRegistryFull(const QString &werknummer);

    TAppContext &FContext;
    QString FConnectionName;
    std::unique_ptr<TDispensingStore> FStore;
    std::unique_ptr<TMasterData> FMasterData;
    TUnitRegistry *FRegistry = nullptr;
    TPendingRequests *FPending = nullptr;
    TUnitLink *FLink = nullptr;
    TTelegramOutbox *FSender = nullptr;
    TNetworkRelease *FRelease = nullptr;
    TUnitRecordCapture *FRecords = nullptr;
    QTimer *TimerDeleteMobidosRequest = nullptr;
    QTimer *FRegistrySaveTimer = nullptr;
    QElapsedTimer FLastRegistrySave;
    QElapsedTimer FLastFullReport;
    int FRefusedUnits = 0;
    bool FConnected = false;
    mutable std::optional<int> FLargestStoredNumber;
    bool FRecordsHeld = false;
};
