/*
 * Builds the one-line text recorded for an error that escaped event delivery, naming the
 * receiver's class, the demangled error type and the message.
 */
#include "UnhandledError.h"

#include <cstdlib>
#include <cxxabi.h>

#include <QObject>

namespace {

QString Demangled(const char *name)
{
    int status = 0;
    // Status 0 means success; otherwise the name is kept as given, as for the plain "unknown"
    // passed by the catch-all. free(nullptr) is harmless.
    char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && demangled ? demangled : name);
    std::free(demangled);
    return result;
}

} // namespace

QString UnhandledErrorText(const QObject *receiver, const char *errorType, const QString &message)
{
    const QString sender = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("nil");
    return QStringLiteral("# Sender: ") + sender + QStringLiteral(" - Typ: ") + Demangled(errorType)
        + QStringLiteral(" - Error: ") + message;
}
