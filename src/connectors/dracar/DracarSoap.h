#pragma once

#include <QByteArray>
#include <QString>

// The DRACAR+ service namespace when none is configured ([Dracar] Namespace);
// the SOAPAction of an operation is this namespace followed by its name.
inline constexpr const char DRACAR_DEFAULT_NAMESPACE[] = "http://tempuri.org/";

// One record as the Transact operation takes it.
struct TDracarTransaction
{
    QString OrderNo;
    QString MechanicNo; // empty when the operator number is not sent
    QString PartNo;
    QString Quantity; // "." as decimal separator
};

// SOAP 1.1 envelope with AdpHeader (User, empty StatusCode, StatusMessage,
// StatusProvider) and CheckOpenOrder / orderNo.
QByteArray DracarCheckDocument(const QString &serviceNamespace, const QString &user, const QString &orderNo);
// The same envelope with Transact / trans / OrderNo, MechanicNo, PartNo, Quantity.
QByteArray DracarTransactDocument(
    const QString &serviceNamespace, const QString &user, const TDracarTransaction &transaction);
QString DracarSoapAction(const QString &serviceNamespace, const QString &operation);

// Built-in answers of test mode: the check refuses ("True"), the
// transmission succeeds with status code 0 and "TestMessage".
QByteArray DracarCheckTestAnswer(const QString &serviceNamespace, const QString &user);
QByteArray DracarTransactTestAnswer(const QString &serviceNamespace, const QString &user, const QString &orderNo);
