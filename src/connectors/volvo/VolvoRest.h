#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "VolvoData.h"

// A decoded answer of the oil-monitoring service.
struct TVolvoAnswer
{
    bool Decoded = false; // a JSON object with an integer return code
    TVOLVO_Data Data;
    QString StatusText;

    // Only "00" counts as success.
    bool Success() const { return Decoded && Data.returncode == QLatin1String("00"); }
};

// Messages of the Volvo GDS oil-monitoring interface and its token service.
namespace VolvoRest {

QString IncludeTrailingURLDelimiter(const QString &url);
QString ExcludeTrailingURLDelimiter(const QString &url);

// Litres rounded to one decimal, halves away from zero.
double RoundQuantity(double litres);

// URL + market code + environment letter + "/" + dealer + "/oilmonitoring";
// the three values are percent-encoded path text.
QString RequestUrl(const TVOLVO_Data &settings);
// Token URL without final "/" + "&username=" + user + "&password=" + password,
// both percent-encoded.
QString TokenUrl(const TVOLVO_Data &settings);
// The same with the password replaced by "*****" for logs and windows.
QString MaskedTokenUrl(const TVOLVO_Data &settings);

// The HS256-signed JSON Web Token presented to the token service: header
// alg, kid (= password), typ; claims iat, exp (24 h later), username,
// password, iss.
QByteArray MakeJwt(const QString &username, const QString &password, const QDateTime &now);
// access_token of a token answer; empty when there is none.
QString AccessToken(const QByteArray &body);

// REC1 and REC2 bodies, written compactly in the member order of the
// interface. branch and ordernumber go as JSON numbers when they are numbers;
// any other text goes as a JSON string so it cannot change the document.
QByteArray Rec1(const TVOLVO_Data &data);
QByteArray Rec2(const TVOLVO_Data &data);

QString StatusText(int returncode);
TVolvoAnswer Decode(const QByteArray &body, TValidate_Add_Oil_Type requestKind);

} // namespace VolvoRest
