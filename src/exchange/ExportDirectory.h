#pragma once

#include <QObject>

class TAppContext;

// The export folder of the timer exports ([Administration] ExportDirectory)
// and the main window's export-error flag that the timers raise while the
// folder is missing or a file could not be written.
class TExportDirectory : public QObject
{
    Q_OBJECT

public:
    explicit TExportDirectory(TAppContext &context, QObject *parent = nullptr);

    // The configured folder with a trailing "/"; asking clears the error flag.
    QString FileExportDirectory();
    bool ExportError() const { return FExportError; }
    void SetExportError(bool on);

    // Stores a folder only when it exists; false (nothing stored) otherwise.
    bool SaveExportDirectory(const QString &folder);

signals:
    void ExportErrorChanged(bool on);

private:
    TAppContext &FContext;
    bool FExportError = false;
};
