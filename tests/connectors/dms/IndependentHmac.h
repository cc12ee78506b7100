#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <QByteArray>

// HMAC-SHA256 straight from libcrypto: the tests' own computation, kept apart
// from the one the connectors use.
inline QByteArray IndependentHmacSha256(const QByteArray &key, const QByteArray &message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()), reinterpret_cast<const unsigned char *>(message.constData()),
        size_t(message.size()), out, &length);
    return QByteArray(reinterpret_cast<const char *>(out), int(length));
}
