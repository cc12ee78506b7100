#pragma once

#include <QStringList>

class TAppContext;

// Writes an export file and, while file backups are on, the same lines into
// the backup folder under the same name, with the log lines the support desk
// looks for. The result is that of the export file itself.
class TExportFileWriter
{
public:
    explicit TExportFileWriter(TAppContext &context);

    bool Write(const QString &path, const QStringList &lines) const;
    // Whole documents (the XML records) go through the same backup rule.
    bool WriteDocument(const QString &path, const QByteArray &content, bool logSuccess) const;

    bool BackupActive() const;
    QString BackupPath(const QString &path) const;

private:
    TAppContext &FContext;
};
