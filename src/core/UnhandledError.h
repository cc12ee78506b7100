#pragma once

#include <exception>
#include <functional>
#include <typeinfo>

#include <QString>

class QObject;

// What an error that escaped an event handler leaves in error.ini and the log:
// "# Sender: <class> - Typ: <error class> - Error: <message>". The window
// program and the headless service record it alike and go on.
using TErrorReport = std::function<void(const QString &message)>;

QString UnhandledErrorText(const QObject *receiver, const char *errorType, const QString &message);

// Runs one event delivery; an error escaping it is reported and the delivery
// counts as not handled, so the event loop goes on.
template <typename Deliver> bool DeliverRecordingErrors(QObject *receiver, const TErrorReport &report, Deliver deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        if (report)
            report(UnhandledErrorText(receiver, typeid(e).name(), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (report)
            report(UnhandledErrorText(receiver, "unknown", QStringLiteral("unknown error")));
    }
    return false;
}
