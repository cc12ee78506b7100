#pragma once

#include <QByteArray>
#include <QString>

// The Maximo namespace of the installation's work-order service when none is
// configured ([Maximo] Namespace).
inline constexpr const char MAXIMO_DEFAULT_NAMESPACE[] = "http://www.ibm.com/maximo";

// The SOAP query for one work order at one site:
// Envelope / Body / QueryEAMWO / EAMWOQuery / WORKORDER / SITEID, WONUM.
QByteArray MaximoQueryDocument(const QString &maximoNamespace, const QString &siteId, const QString &ordernumber);

// The answer used in test mode: the work order with status check "J", so a
// test always releases and stores the cost object "0000009015".
QByteArray MaximoTestAnswer(const QString &maximoNamespace, const QString &ordernumber);
