#pragma once

#include <QApplication>

#include "UnhandledError.h"

// The application object. An error that escapes a handler and reaches the
// event loop is recorded through the error sink and the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    using TErrorReport = ::TErrorReport;

    TApplication(int &argc, char **argv);

    void SetErrorReport(TErrorReport report) { FErrorReport = std::move(report); }
    bool notify(QObject *receiver, QEvent *event) override;

private:
    TErrorReport FErrorReport;
};
