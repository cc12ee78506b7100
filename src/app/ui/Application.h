#pragma once

#include <functional>

#include <QApplication>

// The application object. An error that escapes a handler and reaches the
// event loop is recorded through the error sink and the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    using TErrorReport = std::function<void(const QString &message)>;

    TApplication(int &argc, char **argv);

    void SetErrorReport(TErrorReport report) { FErrorReport = std::move(report); }
    bool notify(QObject *receiver, QEvent *event) override;

    // "# Sender: <class> - Typ: <error class> - Error: <message>"
    static QString UnhandledErrorText(const QObject *receiver, const char *errorType, const QString &message);

private:
    TErrorReport FErrorReport;
};
