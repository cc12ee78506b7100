/*
 * Routes each event delivery through DeliverRecordingErrors, which wraps the base notify and
 * reports escaping errors with the report set by SetErrorReport.
 */
#include "ServiceApplication.h"

TServiceApplication::TServiceApplication(int &argc, char **argv)
    : QCoreApplication(argc, argv)
{
}

bool TServiceApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverRecordingErrors(receiver, FErrorReport, [&] { return QCoreApplication::notify(receiver, event); });
}
