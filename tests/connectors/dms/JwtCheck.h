#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include "IndependentHmac.h"

// The token service's side: splits a compact HS256 token, checks the
// signature with the shared key and hands out header and claims.
struct TJwtCheck
{
    bool Valid = false;
    QJsonObject Header;
    QJsonObject Claims;

    static TJwtCheck Verify(const QByteArray &token, const QByteArray &key)
    {
        TJwtCheck check;
        const QList<QByteArray> parts = token.split('.');
        if (parts.size() != 3)
            return check;
        const auto decode = [](const QByteArray &part) {
            return QByteArray::fromBase64(
                part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        };
        check.Header = QJsonDocument::fromJson(decode(parts[0])).object();
        check.Claims = QJsonDocument::fromJson(decode(parts[1])).object();
        const QByteArray expected = IndependentHmacSha256(key, parts[0] + '.' + parts[1]);
        check.Valid =
            !parts[2].contains('=') && decode(parts[2]) == expected && check.Header.value("alg").toString() == "HS256";
        return check;
    }
};
