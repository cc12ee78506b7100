#pragma once

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>

class QTimer;
class TBusMaster;
class TNetworkUnits;
class TPendingRequests;
class TUnitRegistry;
struct TUnitPacket;

// What a dispensing point is doing, as the overview shows it.
enum TPointPhase
{
    ppIdle = 0,
    ppAsking, // the mechanic asked for a release
    ppReleased, // the controller acknowledged the release
    ppDispensing,
    ppFinished
};

struct TPointTile
{
    int Point = 0;
    TPointPhase Phase = ppIdle;
    QString Order; // as reported, leading zeros removed
    QString Position;
    double Liter = 0.0;
};

struct TControllerTile
{
    int Adr = 0;
    QChar AddressChar;
    int Generation = 0; // 2 KMX II, 3 KMX III, 0 not known yet
    bool Online = false;
    QDateTime Since; // when it came online or went offline
    QMap<int, TPointTile> Points; // the points that reported, by number
};

struct TUnitTile
{
    QString Serial;
    QString UnitNumber;
    QString Ip;
    QDateTime LastPacket;
    bool Online = false;
    // From the pending-request list: the order asked for and where it stands.
    QString Order;
    QString RequestState; // "R" asked, "A" answered, "F" finished, empty: none
    QString Verdict; // "2" released, "1" refused, empty while none
};

// The live part of the overview: one tile per controller address that is or
// was online during this run and one per known LAN unit. It follows the bus
// engine's and the unit link's signals; the database is never read here. The
// window and the headless service observe the same object.
class TOverviewState : public QObject
{
    Q_OBJECT

public:
    // A unit counts as online while its last packet is at most this old.
    static constexpr std::chrono::minutes UNIT_ONLINE_WINDOW { 5 };
    static constexpr std::chrono::seconds UNIT_CHECK_INTERVAL { 15 };

    explicit TOverviewState(QObject *parent = nullptr);

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    QDateTime Now() const { return FClock(); }

    void AttachBus(TBusMaster &bus);
    void AttachUnits(TNetworkUnits &units);

    // The bus engine's reports (public so the simulator and tests can feed them).
    void ControllerOnlineChanged(int adr, int generation, bool online);
    void PointReported(int adr, int point, int state, const QString &order, const QString &position, double liter);
    void ReleaseAcknowledged(int adr, const QString &order, bool released);
    // The port closed: every controller is offline from now.
    void BusClosed();

    // Rereads the unit registry and pending list and decides who is online.
    void CheckUnits();
    void UnitPacketReceived(const QString &serial, const QString &ip);

    QList<TControllerTile> Controllers() const { return FControllers.values(); }
    const TControllerTile *Controller(int adr) const;
    QList<TUnitTile> Units() const { return FUnits; }
    const TUnitTile *Unit(const QString &serial) const;
    QTimer *UnitCheckTimer() const { return FUnitTimer; }

signals:
    void ControllerChanged(int adr);
    void UnitsChanged();

private:
    TControllerTile &Tile(int adr);

    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
    QMap<int, TControllerTile> FControllers;
    QList<TUnitTile> FUnits;
    QMap<QString, QDateTime> FLastPackets;
    TUnitRegistry *FRegistry = nullptr;
    TPendingRequests *FPending = nullptr;
    QTimer *FUnitTimer = nullptr;
};

Q_DECLARE_METATYPE(TControllerTile)
