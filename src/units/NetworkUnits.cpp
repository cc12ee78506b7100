/*
 * Runs the UDP network of dispensing units. It owns the unit registry, the pending requests, the
 * link, the telegram outbox, the release logic and the record capture, and the constructor wires
 * them together through callbacks. The link delivers packets to HandlePacket. Reports update or
 * register a unit and are answered with telegram 1. Order packets register the unit, settle its
 * quality and go to the release logic (status 0) or the record capture (status 1). Release
 * verdicts and capture acknowledgements both leave as telegram 9 through SendTelegram9. Registry
 * writes are throttled by a single-shot timer, and the largest stored unit number is cached until
 * the database connection changes.
 */
#include "NetworkUnits.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "AppContext.h"
#include "DispensingStore.h"
#include "KmxCodec.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "NetworkRelease.h"
#include "PendingRequests.h"
#include "ReleaseMode.h"
#include "TelegramOutbox.h"
#include "UnitLink.h"
#include "UnitRecordCapture.h"
#include "UnitRegistry.h"

namespace {

const QString NETWORK = QStringLiteral("NETWORK");
// Dealer rows in T_KMX_XML are keyed by unit number plus this offset: unit 3 is key 103.
constexpr int DEALER_KEY_OFFSET = 100;

} // namespace

TNetworkUnits::TNetworkUnits(TAppContext &context, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FConnectionName(connectionName)
    , FStore(std::make_unique<TDispensingStore>(connectionName))
    , FMasterData(std::make_unique<TMasterData>(
          connectionName, [&context](const QString &message) { context.WriteErrorMessageToIniFile(message); }))
    , FRegistry(new TUnitRegistry(this))
    , FPending(new TPendingRequests(this))
    , FLink(new TUnitLink(context.Output(), this))
    , FSender(new TTelegramOutbox(context.Output(), this))
    , FRelease(new TNetworkRelease(context, *FPending, this))
    , FRecords(new TUnitRecordCapture(context, *FStore, *FMasterData, *FRegistry, this))
    , TimerDeleteMobidosRequest(new QTimer(this))
    , FRegistrySaveTimer(new QTimer(this))
{
    // Single-shot, so a scheduled save runs once, REGISTRY_SAVE_DELAY after it was started.
    FRegistrySaveTimer->setSingleShot(true);
    FRegistrySaveTimer->setInterval(REGISTRY_SAVE_DELAY);
    connect(FRegistrySaveTimer, &QTimer::timeout, this, &TNetworkUnits::SaveRegistry);
    // Purges stale pending requests every 30 s, but only while UDP is active (see SetUdpActive).
    TimerDeleteMobidosRequest->setInterval(30000);
    connect(TimerDeleteMobidosRequest, &QTimer::timeout, FRelease, &TNetworkRelease::RemoveStaleRequests);
    connect(FLink, &TUnitLink::PacketReceived, this, &TNetworkUnits::HandlePacket);
    FRegistry->SetLargestStoredNumber([this] { return LargestStoredUnitNumber(); });
    FRelease->SetMode([this] { return ReadReleaseMode(FContext.Ini()); });
    FRelease->SetUnitNumber([this](const QString &werknummer) {
        const int row = FRegistry->Find(werknummer);
        // The registry's ID column of the unit, or 0 for a serial number not registered.
        return row < 0 ? 0 : FRegistry->Cell(row, TUnitRegistry::colID).toInt();
    });
    FRelease->SetSendStatus([this](const QString &ip, const QString &werknummer, int status, const QString &auftrag,
                                int position) { SendTelegram9(ip, werknummer, status, auftrag, position); });
    FRecords->SetAcknowledge([this](const QString &ip, const QString &werknummer, const QString &auftrag,
                                 int position) { SendTelegram9(ip, werknummer, 3, auftrag, position); });
    // Links the capture to the release logic: a finished dispensing closes the unit's pending
    // request.
    FRecords->SetMarkDone([this](const QString &werknummer) { FRelease->MarkRequestDone(werknummer); });
    FSender->SetLog([this](const QString &text) { FContext.Logger().Warning(text); });
}

TNetworkUnits::~TNetworkUnits()
{
    // Writes a save still waiting on the timer, so no registry change is lost.
    if (FRegistrySaveTimer->isActive())
        SaveRegistry();
}

int TNetworkUnits::LargestStoredUnitNumber() const
{
    // Read once per connection: a new record only carries the number of a
    // registered unit. Records keep "L" + unit number, dealer rows unit
    // number + 100 (rows up to 100 belong to controllers).
    if (FLargestStoredNumber)
        return *FLargestStoredNumber;
    // false: an existing connection is used but not opened. A closed database returns 0 without
    // caching, so a later call tries again.
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    if (!db.isOpen())
        return 0;
    QSqlQuery query(db);
    // The larger of the numbers after "L" in the dispensing data and of the dealer keys above 100
    // minus 100: records L12 and dealer key 115 give 15.
    if (!query.exec(QStringLiteral("SELECT MAX(n) FROM ("
                                   "SELECT CAST(substr(KMX, 2) AS INTEGER) AS n FROM T_DISPENSING_DATA "
                                   "WHERE KMX GLOB 'L[0-9]*' "
                                   "UNION ALL SELECT KMX - %1 FROM T_KMX_XML WHERE KMX > %1)")
                        .arg(DEALER_KEY_OFFSET))) {
        FContext.WriteErrorMessageToIniFile(
            QStringLiteral("SQL EXCEPTION: unit numbers of stored records: ") + query.lastError().text());
        // A failed query caches 0 until DatabaseConnectionChanged clears the cache.
        FLargestStoredNumber = 0;
        return 0;
    }
    // MAX over no rows is NULL, which toInt reads as 0.
    FLargestStoredNumber = query.next() ? query.value(0).toInt() : 0;
    return *FLargestStoredNumber;
}

void TNetworkUnits::ReadConfiguration()
{
    const TIniFile ini = FContext.Ini();
    bool ok = false;
    // A missing, non-numeric or out-of-range port uses the link's default port.
    const int port = ini.ReadString(NETWORK, QStringLiteral("UDP"), QStringLiteral("64936")).trimmed().toInt(&ok);
    FLink->SetPort(ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : TUnitLink::DEFAULT_PORT);
    FLink->SetBroadcastAddress(ini.ReadString(NETWORK, QStringLiteral("Broadcast"), QStringLiteral("255.255.255.255")));
    FConnected = ini.ReadFlag(NETWORK, QStringLiteral("Connect"));
    const QString file = FContext.Paths().DirUserData + QLatin1String(REGISTRY_FILE);
    TRegistryLoad load;
    FRegistry->LoadFromFile(file, &load);
    if (!load.Read)
        FContext.WriteErrorMessageToIniFile(file + QStringLiteral(" could not be read (") + load.Error
            + QStringLiteral("); it is kept as it is and not written while the program runs"));
    // load.Error is checked below only when damaged lines exist; there it reports the failure to
    // write the file that keeps them aside.
    if (load.DamagedLines.isEmpty())
        return;
    constexpr int SHOWN_CHARACTERS = 120;
    for (const QString &line : std::as_const(load.DamagedLines))
        FContext.Logger().Warning(QStringLiteral("Damaged line of ") + file + QStringLiteral(" kept aside in ")
            + load.BadFile + QStringLiteral(", its unit number stays taken: ") + line.left(SHOWN_CHARACTERS));
    if (!load.Error.isEmpty())
        FContext.WriteErrorMessageToIniFile(load.BadFile + QStringLiteral(" could not be written (") + load.Error
            + QStringLiteral("); ") + file + QStringLiteral(" is kept as it is"));
}

bool TNetworkUnits::SetUdpActive(bool on, bool startup)
{
    FConnected = on;
    // At startup the Connect flag is not rewritten, and the call reports success.
    const bool stored = startup || FContext.Ini().WriteBool(NETWORK, QStringLiteral("Connect"), on);
    FLink->SetActive(on);
    if (on)
        TimerDeleteMobidosRequest->start();
    else
        TimerDeleteMobidosRequest->stop();
    return stored;
}

bool TNetworkUnits::ButtonSaveUdpPortClick(const QString &text)
{
    bool ok = false;
    // Only the first six characters are parsed: " 5000" is accepted. Zero, a negative number or
    // anything above 65535 is rejected with nothing changed.
    const int port = text.left(6).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return false;
    FLink->SetPort(static_cast<quint16>(port));
    const bool stored = FContext.Ini().WriteString(NETWORK, QStringLiteral("UDP"), QString::number(port));
    // Applies the current on/off state again with the new port, without rewriting the Connect
    // flag.
    SetUdpActive(FConnected, true);
    return stored;
}

bool TNetworkUnits::DeleteTimerActive() const { return TimerDeleteMobidosRequest->isActive(); }

void TNetworkUnits::SetSoftware(TSoftware software)
{
    FRelease->SetSoftware(software);
    FRecords->SetSoftware(software);
}

void TNetworkUnits::SetOrderLookup(TOrderLookup *lookup) { FRecords->SetOrderLookup(lookup); }

void TNetworkUnits::SetTransmitToEDP(bool on) { FRecords->SetTransmitToEDP(on); }

void TNetworkUnits::DatabaseConnectionChanged()
{
    // A restored file may carry other unit numbers.
    FLargestStoredNumber.reset();
    FStore->ResetStatements();
    FMasterData->ResetStatements();
}

void TNetworkUnits::SetReleaseDecision(const TReleaseDecision *decision) { FRelease->SetDecision(decision); }

void TNetworkUnits::SetDispatcher(TReleaseService *dispatcher) { FRelease->SetDispatcher(dispatcher); }

bool TNetworkUnits::RegistrySavePending() const { return FRegistrySaveTimer->isActive(); }

void TNetworkUnits::ScheduleRegistrySave()
{
    // A running timer is not restarted, so a burst of changes is saved at most one delay after the
    // first.
    if (!FRegistrySaveTimer->isActive())
        FRegistrySaveTimer->start();
}

void TNetworkUnits::SaveRegistrySoon()
{
    // Saves at once unless the last save is younger than REGISTRY_SAVE_DELAY; then the timer takes
    // it.
    if (FLastRegistrySave.isValid() && !FLastRegistrySave.hasExpired(REGISTRY_SAVE_DELAY.count())) {
        ScheduleRegistrySave();
        return;
    }
    SaveRegistry();
}

void TNetworkUnits::SaveRegistry()
{
    // Stopping the timer keeps a save scheduled earlier from running again right after this one.
    FRegistrySaveTimer->stop();
    // Starts the throttle interval that SaveRegistrySoon checks.
    FLastRegistrySave.start();
    // A failure is in error.ini and the log already; the old file stays.
    FRegistry->SaveToFile(FContext.Paths().DirUserData + QLatin1String(REGISTRY_FILE));
}

void TNetworkUnits::ReportRegistryFull(const QString &werknummer)
{
    // Refusals are counted in any case, but logged at most once per REGISTRY_FULL_LOG_INTERVAL.
    // The log line carries the count since the last line and the latest serial number.
    ++FRefusedUnits;
    if (FLastFullReport.isValid() && !FLastFullReport.hasExpired(REGISTRY_FULL_LOG_INTERVAL.count()))
        return;
    FLastFullReport.start();
    FContext.Logger().Warning(QStringLiteral("Unit registry full (%1 units): %2 new serial number(s) not registered, "
                                             "the last one %3")
                                  .arg(TUnitRegistry::MAX_UNITS)
                                  .arg(FRefusedUnits)
                                  .arg(werknummer));
    FRefusedUnits = 0;
}

void TNetworkUnits::AddMobidosData(const QString &deviceId, const QString &firmware, const QString &ip,
    const QString &wlan, const QString &dateTime, int device)
{
    const int row = FRegistry->Find(deviceId);
    // A known unit only updates its cells, and the save is scheduled. A new unit is shown and
    // saved soon.
    if (row >= 0) {
        FRegistry->SetCell(row, TUnitRegistry::colFirmware, firmware);
        FRegistry->SetCell(row, TUnitRegistry::colIP, ip);
        FRegistry->SetCell(row, TUnitRegistry::colWLAN, wlan);
        FRegistry->SetCell(row, TUnitRegistry::colDateTime, dateTime);
        ScheduleRegistrySave();
        return;
    }
    // A negative row means the registry is full and the unit stays unregistered.
    if (FRegistry->Append(deviceId, device, firmware, ip, wlan, dateTime) < 0) {
        ReportRegistryFull(deviceId);
        return;
    }
    emit ShowMobidosData();
    SaveRegistrySoon();
}

QString TNetworkUnits::RegisterUnitFromOrderData(int kind, const QString &werknummer, const QString &ip)
{
    const QString now = TUnitRegistry::Stamp(QDateTime::currentDateTime());
    int row = FRegistry->Find(werknummer);
    if (row >= 0) {
        FRegistry->SetCell(row, TUnitRegistry::colIP, ip);
        FRegistry->SetCell(row, TUnitRegistry::colDateTime, now);
        ScheduleRegistrySave();
    } else {
        row = FRegistry->Append(werknummer, kind, QString(), ip, QString(), now);
        if (row < 0) {
            ReportRegistryFull(werknummer);
            return QString();
        }
        emit ShowMobidosData();
        SaveRegistrySoon();
    }
    // The caller treats an empty quality as a full registry.
    return FRegistry->Cell(row, TUnitRegistry::colQuality);
}

void TNetworkUnits::GetOrderDataFromThread(const TUnitPacket &p, const QString &clientIp)
{
    // While records are held, a finished dispensing is dropped unacknowledged before any
    // registration.
    if (p.Status == 1 && FRecordsHeld) {
        FContext.Logger().Info(QStringLiteral("unit ") + p.Werknummer + QStringLiteral(" order ") + p.Auftrag
            + QStringLiteral(": finished dispensing not taken while the database is restored; the unit repeats it"));
        return;
    }
    QString quality = RegisterUnitFromOrderData(p.Kind, p.Werknummer, clientIp);
    if (quality.isEmpty()) {
        // Full registry: no release for a unit that has no number, but a
        // finished dispensing is stored all the same.
        if (p.Status != 1)
            return;
        // A finished dispensing from an unregistered unit is stored with the default quality.
        quality = QLatin1String(TUnitRegistry::DEFAULT_QUALITY);
    } else if (p.ProductNo != -1) {
        // -1 means the packet carries no product number. Otherwise it replaces the unit's quality,
        // padded to three digits: 7 gives "007".
        quality = PadLeft(QString::number(p.ProductNo), 3, QLatin1Char('0'));
        FRegistry->SetCell(FRegistry->Find(p.Werknummer), TUnitRegistry::colQuality, quality);
        ScheduleRegistrySave();
    }
    // Statuses other than 0 and 1 only register the unit.
    if (p.Status == 0)
        FRelease->RequestFromUnit(p.Werknummer, p.Auftrag, clientIp, quality, p.Position, p.Menge);
    else if (p.Status == 1)
        FRecords->CaptureEnd(
            p.Werknummer, p.Auftrag, p.Date, p.Time, clientIp, quality, p.Position, p.Menge, p.User, p.DispensingPoint);
}

void TNetworkUnits::HandlePacket(const TUnitPacket &packet, const QString &senderIp)
{
    if (packet.Type == uptReport) {
        const QDateTime now = QDateTime::currentDateTime();
        AddMobidosData(packet.Werknummer, packet.Firmware, senderIp, QString::number(packet.WLAN),
            TUnitRegistry::Stamp(now), packet.Kind);
        // Telegram 1 goes out only when the server address is known and the unit is in the
        // registry; a full registry leaves it out.
        if (!FLink->ServerIP().isEmpty() && FRegistry->Find(packet.Werknummer) >= 0)
            FSender->Send(senderIp, FLink->Port(),
                BuildTelegram1(FLink->ServerIP(), packet.Werknummer, now.toString(QStringLiteral("ddMMyy")),
                    now.toString(QStringLiteral("hhmmss"))));
    } else if (packet.Type == uptOrder || packet.Type == uptOrderProduct) {
        GetOrderDataFromThread(packet, senderIp);
    }
}

void TNetworkUnits::SendTelegram9(
    const QString &ip, const QString &werknummer, int status, const QString &auftrag, int position)
{
    // Sent to the unit's address on the link's own port.
    FSender->Send(ip, FLink->Port(), BuildTelegram9(FLink->ServerIP(), werknummer, status, auftrag, position));
}

void TNetworkUnits::SaveQuality(int row, const QString &quality)
{
    FRegistry->SetCell(row, TUnitRegistry::colQuality, quality);
    // Saved at once, without the throttle. DeleteUnit does the same.
    SaveRegistry();
}

int TNetworkUnits::UnitNumber(int row) const { return FRegistry->Cell(row, TUnitRegistry::colID).toInt(); }

TKmxCodes TNetworkUnits::DealerValues(int row)
{
    // A unit without a dealer row gets these fixed default codes.
    return FMasterData->KmxCodes(UnitNumber(row) + DEALER_KEY_OFFSET)
        .value_or(
            TKmxCodes { QStringLiteral("DEU"), QStringLiteral("200"), QStringLiteral("12345"), QStringLiteral("V") });
}

bool TNetworkUnits::SaveDealerValues(int row, const TKmxCodes &codes)
{
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    // The subselect reuses the ID of an existing row with the same key, so the replacement keeps
    // that ID. For a new key the ID is NULL.
    query.prepare(QStringLiteral("Insert OR Replace INTO T_KMX_XML (ID,KMX, Country, Region, Dealer, Brand) Values "
                                 "((Select ID from T_KMX_XML where KMX = :KMX), :KMX, :Country, :Region, :Dealer, "
                                 ":Brand)"));
    query.bindValue(QStringLiteral(":KMX"), UnitNumber(row) + DEALER_KEY_OFFSET);
    query.bindValue(QStringLiteral(":Country"), codes.Country.trimmed());
    query.bindValue(QStringLiteral(":Region"), codes.Region.trimmed());
    query.bindValue(QStringLiteral(":Dealer"), codes.Dealer.trimmed());
    query.bindValue(QStringLiteral(":Brand"), codes.Brand.trimmed());
    if (query.exec())
        return true;
    FContext.WriteErrorMessageToIniFile(
        QStringLiteral("FormMain.SaveMobidosCountry-Abgabeeinheit:SQL EXCEPTION: ") + query.lastError().text());
    return false;
}

void TNetworkUnits::DeleteUnit(int row)
{
    // A row outside the registry is ignored.
    if (row < 0 || row >= FRegistry->rowCount())
        return;
    FRegistry->Remove(row);
    SaveRegistry();
}

QString TNetworkUnits::QualityDesignation(const QString &quality) const
{
    return FMasterData->ProduktQualityBezeichnung(quality).Designation;
}
