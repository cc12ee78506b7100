/*
 * Writes export output through the file helpers and logs the result. When the backup setting is
 * on, it repeats the same write into the backup folder. Only the export file's own result decides
 * the return value; backup errors are just logged.
 */
#include "ExportFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include "AppContext.h"
#include "AppManager.h"
#include "FileLines.h"
#include "FileWrite.h"
#include "Logger.h"
#include "Settings.h"
#include "SettingsKeys.h"

TExportFileWriter::TExportFileWriter(TAppContext &context)
    : FContext(context)
{
}

bool TExportFileWriter::BackupActive() const
{
    return FContext.AppManager().Settings().GetValue(KEY_BACKUPFILES_ACTIVE).AsBool();
}

QString TExportFileWriter::BackupPath(const QString &path) const
{
    QString folder = FContext.AppManager().Settings().GetValue(KEY_BACKUPFILES_FOLDER).AsString();
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // Only the file name is kept: "out/a.txt" with backup folder "bak" becomes "bak/a.txt".
    return folder + QFileInfo(path).fileName();
}

bool TExportFileWriter::Write(const QString &path, const QStringList &lines) const
{
    TLogger &logger = FContext.Logger();
    QString error;
    // A failed export file stops here, so no backup is written for it.
    if (!AppendLinesToFile(path, lines, &error)) {
        logger.Error(error);
        return false;
    }
    logger.Info(QStringLiteral("File successfully written. File: ") + path);
    if (BackupActive()) {
        const QString backup = BackupPath(path);
        if (AppendLinesToFile(backup, lines, &error))
            logger.Info(QStringLiteral("Written to backup folder. File: ") + backup);
        else
            logger.Error(error);
    }
    // True even when the backup write failed.
    return true;
}

bool TExportFileWriter::WriteDocument(const QString &path, const QByteArray &content, bool logSuccess) const
{
    TLogger &logger = FContext.Logger();
    QString error;
    if (!SaveWholeFile(path, content, &error)) {
        logger.Error(error);
        return false;
    }
    // Callers that write many documents can leave out the success line; failures and backup lines
    // are logged either way.
    if (logSuccess)
        logger.Info(QStringLiteral("File successfully written. File: ") + path);
    if (BackupActive()) {
        const QString backup = BackupPath(path);
        if (SaveWholeFile(backup, content, &error))
            logger.Info(QStringLiteral("Written to backup folder. File: ") + backup);
        else
            logger.Error(error);
    }
    return true;
}
