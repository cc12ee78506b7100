/*
 * Replaces the application object's event delivery with a guarded one. Any exception that escapes
 * a handler during notify is caught, turned into one line naming the receiver's class, the error
 * type and the message, and handed to the report callback. The event loop then goes on.
 */
#include "Application.h"

#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace {

QString Demangled(const char *name)
{
    int status = 0;
    // __cxa_demangle allocates the result with malloc and sets status to 0 on success; in any
    // other case the raw type name is shown.
    char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && demangled ? demangled : name);
    std::free(demangled);
    return result;
}

} // namespace

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

QString TApplication::UnhandledErrorText(const QObject *receiver, const char *errorType, const QString &message)
{
    // A null receiver is shown as "nil".
    const QString sender = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("nil");
    return QStringLiteral("# Sender: ") + sender + QStringLiteral(" - Typ: ") + Demangled(errorType)
        + QStringLiteral(" - Error: ") + message;
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (FErrorReport)
            FErrorReport(UnhandledErrorText(receiver, typeid(e).name(), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (FErrorReport)
            FErrorReport(UnhandledErrorText(receiver, "unknown", QStringLiteral("unknown error")));
    }
    // Reached only after an exception was caught: the event counts as not handled, and with no
    // report callback set the error is dropped silently.
    return false;
}
