#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include "XmlOrderJob.h"

struct TWEGOSSettings;

// One order position for WEGOS.
struct TWEGOS_Data
{
    QString VBELN; // order number
    QString JOBNR; // job: the product quality number
    QString POSNR;
    QString MATNR;
    QString UNIT_;
    QString PERSNO;
    QString FREETEXT;
    QString Qualityname;
    QString Werknummer;
    double AMOUNT = 0.0; // litres
    QDateTime TO_ORDER_DateTime;
    QDateTime Datum;
    QDateTime Uhrzeit;
    int OrderId = 0;
    TRequestSender RequestSender = _Seriell;
    int KMX = 0;
    int Point = 0;
    bool FdoppelOrder = false;
};

// One item of IT_OIL_POSITIONS; an element is written only when a value was
// assigned (an assigned empty value gives an empty element).
struct TWegosOilPosition
{
    std::optional<QString> VBELN, JOBNR, POSNR, MATNR, AMOUNT, UNIT, PERSNO, TO_ORDER_DATE, TO_ORDER_TIME, FREETEXT;
};

// The answer of one call.
struct TWegosAnswer
{
    bool Ok = false; // a SOAP answer with the expected response element
    QString Fault; // fault text or why the answer was not usable
    QString EV_SUCCESS;
    QString EV_VBELN;
    QList<QPair<QString, QString>> OpenOrders; // VBELN, JOBNR
};

// The SOAP messages of the three WEGOS RFC functions (namespace
// urn:sap-com:document:sap:rfc:functions, "/" of SAP names written "_-").
namespace WegosSoap {

inline const QString RFC_NAMESPACE = QStringLiteral("urn:sap-com:document:sap:rfc:functions");
inline const QString CHECK_OPEN_ORD = QStringLiteral("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD");
inline const QString IMPORT_POS = QStringLiteral("_-WEGOS_-RFC_OIL_IMPORT_POS");
inline const QString OPEN_ORDERS = QStringLiteral("_-WEGOS_-RFC_OIL_OPEN_ORDERS");

QByteArray CheckOpenOrd(const QString &vbeln, const std::optional<QString> &job);
QByteArray ImportPos(const QList<TWegosOilPosition> &items);
QByteArray OpenOrders(const QString &werks);

// The item of a booking: job only with "<Pos> query", operator only with
// "<MechanicNo> übertragen", amount with two decimals.
TWegosOilPosition ImportItem(const TWEGOS_Data &data, const TWEGOSSettings &settings);

// Answers; garbage, empty or truncated bodies and SOAP faults give Ok false.
TWegosAnswer ParseCheckOpenOrd(const QByteArray &body);
TWegosAnswer ParseImportPos(const QByteArray &body);
TWegosAnswer ParseOpenOrders(const QByteArray &body);

// EV_SUCCESS of the check, trimmed, equals "true" ignoring case.
bool CheckReleased(const TWegosAnswer &answer);
bool ImportBooked(const TWegosAnswer &answer);

} // namespace WegosSoap
