/*
 * Sends every event delivery through DeliverRecordingErrors with the stored error report.
 */
#include "Application.h"

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return DeliverRecordingErrors(receiver, FErrorReport, [&] { return QApplication::notify(receiver, event); });
}
