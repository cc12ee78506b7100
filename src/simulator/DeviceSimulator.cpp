/*
 * Converts the simulator window's typed fields into the values real traffic carries and pushes
 * them into the bus master, the network units and the result capture. Serial steps take the
 * address and point characters from the first typed character and their numbers from those
 * characters, take date and time from the clock, and take the quantity from the typed litres
 * through SimQuantity with the set locale. Fields that cannot be read fall back to the constants
 * below. LAN steps build a unit packet for the typed unit and pass it along with the unit's client
 * address.
 */
#include "DeviceSimulator.h"

#include <QRandomGenerator>

#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "KmxCodec.h"
#include "MasterData.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "SimulatorInput.h"
#include "SimulatorTelegrams.h"
#include "UnitPacket.h"

namespace {

// Fall-backs of unreadable fields.
constexpr double DEFAULT_SERIAL_LITER = 3.33;
constexpr double DEFAULT_CHECK_LITER = 1.0;
constexpr double DEFAULT_RELEASE_LITER = 4.0;
constexpr double DEFAULT_FINISHED_LITER = 3.33;
constexpr int DEFAULT_ORDER_POSITION = 10;
constexpr int DEFAULT_UNIT_POSITION = 0;
constexpr int DEFAULT_RELEASE_PRODUCT = 11;
constexpr int DEFAULT_FINISHED_PRODUCT = 0;
// A VTQ unit reporting from dispensing point 1.
constexpr int UNIT_KIND_VTQ = 4;
constexpr int UNIT_DISPENSING_POINT = 1;
// The five quantity digits of a KMX II point block.
constexpr qint64 MAX_KMX2_QUANTITY = 99999;

} // namespace

TDeviceSimulator::TDeviceSimulator(TBusMaster &serial, TNetworkUnits &units, TMasterData &masterData, QObject *parent)
    : QObject(parent)
    , FSerial(serial)
    , FUnits(units)
    , FMasterData(masterData)
{
}

void TDeviceSimulator::Kmx3Step(int state, TSimOrder &order, const TSimPoint &point)
{
    order.Pos = SimPosition(order.Pos);
    const QChar a = SimFirstChar(point.Geraet);
    const QChar p = SimFirstChar(point.Zapfstelle);
    const QDateTime now = FClock();
    // KMX III quantities are always scaled by 1000 here, while KMX II uses the engine's own
    // divisor.
    const qint64 ml = SimQuantity(order.Menge, FLocale, 1000, DEFAULT_SERIAL_LITER);
    QString error;
    // A rejected record only puts the engine's error text in the simulator log; nothing is
    // retried.
    if (!FSerial.EvaluateKmx3Record(a, p, state, AddressNumber(a), PointNumber(p), order.Auftrag, order.Pos,
            QString::number(ml), point.Bediener, now.toString(QStringLiteral("ddMMyy")),
            now.toString(QStringLiteral("hhmm")), &error))
        emit Status(QStringLiteral("Simulation:KMX3_Protokoll: ") + error);
}

void TDeviceSimulator::Kmx2Step(int state, TSimOrder &order, const TSimPoint &point, bool viaDataTelegram)
{
    order.Pos = SimPosition(order.Pos);
    const QChar a = SimFirstChar(point.Geraet);
    // The block carries the quantity in the unit the engine reads KMX II
    // quantities in (1/1000 l, 1/100 l with the Tarvex 1000 option), so that
    // the typed litres are what gets recorded.
    const qint64 quantity = SimQuantity(order.Menge, FLocale, FSerial.AbgabemengeDivisor(), DEFAULT_SERIAL_LITER);
    // Out-of-range quantities are refused before a block is built: 100 l at 1/1000 l would be
    // 100000, one digit too many.
    if (quantity < 0 || quantity > MAX_KMX2_QUANTITY) {
        emit Status(QStringLiteral("Simulation:KMX II: quantity does not fit the point block: ") + order.Menge);
        return;
    }
    const QString block = Kmx2Block(order.Auftrag, quantity, point.Bediener);
    const QDateTime now = FClock();
    const QString datum = now.toString(QStringLiteral("ddMMyy"));
    const QString zeit = now.toString(QStringLiteral("hhmm"));
    // Through the parser the block is wrapped in a full status telegram, as a received line would
    // be; otherwise it goes straight to the point evaluation, with the point number taken from the
    // point character.
    if (viaDataTelegram) {
        FSerial.DataTelegram(Kmx2StatusTelegram(a, state, block, datum, zeit), true);
        return;
    }
    QString error;
    if (!FSerial.EvaluateKmx2Point(
            block, datum, zeit, state, AddressNumber(a), PointNumber(SimFirstChar(point.Zapfstelle)), a, &error))
        emit Status(QStringLiteral("Simulation:STATUSAUSWERTUNG: ") + error);
}

void TDeviceSimulator::VtqAuftragCheck(const TSimOrder &order, const TSimUnit &unit)
{
    emit Status(QStringLiteral("Simulation:AuftragsFreigabeCheck:") + order.Auftrag);
    // The position falls back to 10 and the quantity, in thousandths of a litre, to 1 l.
    FUnits.Release().AskDms(unit.Werknummer, order.Auftrag, unit.Quality, SimInteger(order.Pos, DEFAULT_ORDER_POSITION),
        static_cast<int>(SimQuantity(order.Menge, FLocale, 1000, DEFAULT_CHECK_LITER)));
}

namespace {

// Fields shared by the release and finish packets: order-product type, VTQ kind, user 0, point 1,
// and date and time to the second.
TUnitPacket SimUnitPacket(const TSimUnit &unit, const QString &auftrag, const QDateTime &now)
{
    TUnitPacket packet;
    packet.Type = uptOrderProduct;
    packet.Kind = UNIT_KIND_VTQ;
    packet.Werknummer = unit.Werknummer;
    packet.Auftrag = auftrag;
    packet.Date = now.toString(QStringLiteral("ddMMyy"));
    packet.Time = now.toString(QStringLiteral("hhmmss"));
    packet.User = 0;
    packet.DispensingPoint = UNIT_DISPENSING_POINT;
    return packet;
}

} // namespace

void TDeviceSimulator::VtqFreigabe(const TSimOrder &order, const TSimUnit &unit)
{
    emit Status(QStringLiteral("Simulation:GetOrderDataFromThread:Freigabe:") + order.Auftrag);
    TUnitPacket packet = SimUnitPacket(unit, order.Auftrag, FClock());
    // Status 0 with the order's position; missing values give position 10, 4 l and product 11.
    packet.Status = 0;
    packet.Position = SimInteger(order.Pos, DEFAULT_ORDER_POSITION);
    packet.Menge = static_cast<int>(SimQuantity(order.Menge, FLocale, 1000, DEFAULT_RELEASE_LITER));
    packet.ProductNo = SimInteger(unit.Quality, DEFAULT_RELEASE_PRODUCT);
    FUnits.GetOrderDataFromThread(packet, unit.ClientIP);
}

void TDeviceSimulator::VtqSichern(const TSimOrder &order, const TSimUnit &unit)
{
    emit Status(QStringLiteral("Simulation:GetOrderDataFromThread:Sicherung:") + order.Auftrag);
    TUnitPacket packet = SimUnitPacket(unit, order.Auftrag, FClock());
    // Status 1 takes its position from the unit field, not the order; the fall-backs are position
    // 0, 3.33 l and product 0.
    packet.Status = 1;
    packet.Position = SimInteger(unit.Pos, DEFAULT_UNIT_POSITION);
    packet.Menge = static_cast<int>(SimQuantity(order.Menge, FLocale, 1000, DEFAULT_FINISHED_LITER));
    packet.ProductNo = SimInteger(unit.Quality, DEFAULT_FINISHED_PRODUCT);
    FUnits.GetOrderDataFromThread(packet, unit.ClientIP);
}

TQualityName TDeviceSimulator::QualityInfo(const QString &quality) const
{
    return FMasterData.ProduktQualityBezeichnung(quality);
}

void TDeviceSimulator::GenerateDispensingData()
{
    // A "1" and nine random digits, ten characters in all; bounded() excludes the upper bound, so
    // the tail runs from 111111111 to 999999998.
    const QString order =
        QStringLiteral("1") + QString::number(QRandomGenerator::global()->bounded(111111111, 999999999));
    // Goes straight to the capture with fixed values, bypassing the bus; the random number fills
    // both order fields, and the callback reports the outcome once the save has run.
    FSerial.Capture().CaptureEnd(QLatin1Char('1'), 1, 1, 1, 1.0, QStringLiteral("1"), order, order,
        QStringLiteral("010121"), QStringLiteral("1200"), QStringLiteral("001"), QStringLiteral("1234"),
        [this, order](bool stored) {
            emit Status(QStringLiteral("Simulation:SaveResultData:") + order
                + (stored ? QString() : QStringLiteral(" failed")));
        });
}
