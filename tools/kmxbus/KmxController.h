#pragma once

#include <array>

#include <QString>
#include <QStringList>

// One dispensing point as the emulated controller reports it.
struct TKmxPoint
{
    int State = 0;
    QString Order = QStringLiteral("00000000000"); // 11 characters, sent as is
    QString Position = QStringLiteral("0000"); // KMX III only
    int Quantity = 0; // KMX II: 1/1000 l, KMX III: ml
    int Operator = 0;
    QString CostCentre; // KMX III state 7 only
    bool Reported = false; // KMX III: part of the record list
};

enum TKmxGeneration
{
    kgKmx2 = 2,
    kgKmx3 = 3
};

// One emulated controller on the bus and the telegram layouts it speaks.
struct TKmxController
{
    QChar Address;
    TKmxGeneration Generation = kgKmx2;
    bool Online = true; // answers at all
    bool AcknowledgeRelease = true; // answers "F" with "f"
    bool AcknowledgeFinish = true; // answers "L" with "l"
    bool DispenseAfterRelease = true; // a released point starts dispensing at once
    bool IdleAfterFinish = true; // an acknowledged end report returns the point to 0
    int CorruptAnswers = 0; // this many next answers carry wrong check digits
    QString Date = QStringLiteral("011220");
    QString Time = QStringLiteral("1130");
    std::array<TKmxPoint, 10> Points {};

    // Payload of the status answer ("t" or "i" telegram without the frame).
    QString StatusPayload() const;
};

// Fixed-width fields of the status telegrams, public so tests can build
// telegrams the same way.
QString Kmx2StatusPayload(
    QChar address, const std::array<TKmxPoint, 4> &points, const QString &date, const QString &time);
QString Kmx3StatusPayload(
    QChar address, const QList<std::pair<int, TKmxPoint>> &records, const QString &date, const QString &time);
