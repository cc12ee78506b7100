#pragma once

#include <functional>

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

class TBusMaster;
class TMasterData;
class TNetworkUnits;
struct TQualityName;

// The order fields of the simulator window; Pos is padded in place by the
// serial steps, as the window shows it afterwards.
struct TSimOrder
{
    QString Auftrag;
    QString Menge;
    QString Pos;
};

// One dispensing point of a serial controller: address character, point
// character and operator number as typed.
struct TSimPoint
{
    QString Geraet;
    QString Zapfstelle;
    QString Bediener;
};

// The LAN unit of the simulator window.
struct TSimUnit
{
    QString Werknummer;
    QString Pos;
    QString ClientIP;
    QString Quality;
};

// Plays one step of a KMX III point, a KMX II point or a LAN unit with typed
// values and feeds it into the entry points real traffic uses: the status
// evaluation of the serial engine, its telegram parser, the network units'
// order data and DMS consultation, and the result capture. Runs on the main
// thread only.
class TDeviceSimulator : public QObject
{
    Q_OBJECT

public:
    static constexpr int STATE_RELEASE = 1;
    static constexpr int STATE_FINISHED = 3;

    TDeviceSimulator(TBusMaster &serial, TNetworkUnits &units, TMasterData &masterData, QObject *parent = nullptr);

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    void SetLocale(const QLocale &locale) { FLocale = locale; }

    // "Freigabe" (STATE_RELEASE) and "Sichern" (STATE_FINISHED) of a KMX III
    // point; pads order.Pos.
    void Kmx3Step(int state, TSimOrder &order, const TSimPoint &point);
    // The same for a KMX II point, through the telegram parser or straight
    // into the status evaluation.
    void Kmx2Step(int state, TSimOrder &order, const TSimPoint &point, bool viaDataTelegram);

    void VtqAuftragCheck(const TSimOrder &order, const TSimUnit &unit);
    void VtqFreigabe(const TSimOrder &order, const TSimUnit &unit);
    void VtqSichern(const TSimOrder &order, const TSimUnit &unit);

    // Name and designation of a quality for the "Sichern" group.
    TQualityName QualityInfo(const QString &quality) const;

    // "Abgabedaten generieren": one invented record of 1 l, dated 1 January
    // 2021 12:00, under a random order number. Status tells whether it was
    // stored, once it is.
    void GenerateDispensingData();

signals:
    // A line for the simulator log.
    void Status(const QString &line);

private:
    TBusMaster &FSerial;
    TNetworkUnits &FUnits;
    TMasterData &FMasterData;
    QLocale FLocale;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
