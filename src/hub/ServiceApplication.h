#pragma once

#include <QCoreApplication>

#include "UnhandledError.h"

// The application object of the headless service. An error that escapes a
// handler and reaches the event loop is recorded through the error sink
// (error.ini and the log), as the window program records it, and the service
// goes on.
class TServiceApplication : public QCoreApplication
{
    Q_OBJECT

public:
    TServiceApplication(int &argc, char **argv);

    void SetErrorReport(TErrorReport report) { FErrorReport = std::move(report); }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    TErrorReport FErrorReport;
};
