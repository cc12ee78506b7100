/*
 * Reads the export folder from the ini file with a trailing separator, stores a new one only if it
 * is an existing directory, and holds the export-error flag, which signals only when it changes.
 */
#include "ExportDirectory.h"

#include <QFileInfo>

#include "AppContext.h"

namespace {

QString WithDelimiter(QString folder)
{
    // Empty text stays empty, so callers can still tell that the folder is unset.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

TExportDirectory::TExportDirectory(TAppContext &context, QObject *parent)
    : QObject(parent)
    , FContext(context)
{
}

QString TExportDirectory::FileExportDirectory()
{
    const QString folder =
        WithDelimiter(FContext.Ini().ReadString(QStringLiteral("Administration"), QStringLiteral("ExportDirectory")));
    // An empty folder leaves the flag as it is; a set folder that does not exist is flagged again
    // by the export tick.
    if (!folder.isEmpty())
        SetExportError(false);
    return folder;
}

void TExportDirectory::SetExportError(bool on)
{
    if (on == FExportError)
        return;
    FExportError = on;
    emit ExportErrorChanged(on);
}

bool TExportDirectory::SaveExportDirectory(const QString &folder)
{
    const QString withDelimiter = WithDelimiter(folder.trimmed());
    if (withDelimiter.isEmpty() || !QFileInfo(withDelimiter).isDir())
        return false;
    return FContext.Ini().WriteString(
        QStringLiteral("Administration"), QStringLiteral("ExportDirectory"), withDelimiter);
}
