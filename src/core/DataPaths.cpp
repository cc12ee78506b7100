/*
 * Builds the program's folder set from the executable folder and the common data folder.
 */
#include "DataPaths.h"

#include <QDir>

namespace {

QString WithSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

TDataPaths TDataPaths::Compute(const QString &programFilesDir, const QString &programDataDir)
{
    TDataPaths paths;
    paths.DirProgramFiles = WithSlash(programFilesDir);
    // cleanPath drops a trailing "/". For example, "C:\Data\" becomes "C:/Data", and the database
    // folder becomes "C:/Data/database/".
    paths.DirProgramData = QDir::cleanPath(QDir::fromNativeSeparators(programDataDir));
    paths.DirUserDataDatabase = paths.DirProgramData + QStringLiteral("/database/");
    paths.DirUserData = paths.DirProgramData + QStringLiteral("/settings/");
    paths.DirUserSpeechFiles = paths.DirProgramData + QStringLiteral("/speech/");
    return paths;
}
