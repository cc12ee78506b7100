#pragma once

#include <optional>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

// The RAMOS XML documents: envelope / header / username, then body. Element
// names are lower case without a namespace.

struct TRamosAccess
{
    QString Username;
    QString Company;
    QString Branch;
    QString Stock;
};

// One stored dispensing as the transmission sends it.
struct TRamosTransaction
{
    QString Ordernumber;
    double Volume = 0.0;
    QString Usernumber;
    QString KMX;
    int Point = 0;
    QDate Date;
    QTime Time;
    QString Productname;
};

// "%.9d" of the number; nullopt when the text is no integer.
std::optional<QString> RamosOrderNumber(const QString &ordernumber);
// The volume as decimal text with "." as separator.
QString RamosQuantity(double volume);

QByteArray RamosOrderDocument(const TRamosAccess &access, const QString &ordernumber9);
// nullopt when the record's order number is no integer.
std::optional<QByteArray> RamosTransactionDocument(const TRamosAccess &access, const TRamosTransaction &record);

// What an answer says; Parsed is false for a body that is no XML.
struct TRamosAnswer
{
    bool Parsed = false;
    bool Success = false; // ordercheck "true" / statuscode "0"
    QString Value; // the element's text as read, empty when missing
};

TRamosAnswer ReadRamosOrderCheck(const QByteArray &body);
TRamosAnswer ReadRamosTransaction(const QByteArray &body);
