/*
 * Finds the folder where the program keeps shared data and the program's own folder below it. The
 * lookup tries several sources in a fixed order and stops at the first one that is set: first the
 * TARVEX_PROGRAMDATA override, then the platform's usual location, then a fixed default.
 */
#include "DataFolder.h"

#include <QDir>
#include <QProcessEnvironment>

QString CommonAppDataFolder()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    const QString overridden = env.value(QStringLiteral("TARVEX_PROGRAMDATA"));
    // An override that is set but empty counts as unset, so the platform location is used.
    // QDir::cleanPath removes a trailing slash and doubled separators, so "/srv/data//x/" becomes
    // "/srv/data/x".
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
#ifdef Q_OS_WIN
    return QDir::cleanPath(env.value(QStringLiteral("ProgramData"), QStringLiteral("C:/ProgramData")));
#else
    // An empty XDG_DATA_HOME is treated like a missing one, and the home default below is used.
    const QString xdg = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (!xdg.isEmpty())
        return QDir::cleanPath(xdg);
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share"));
#endif
}

// Joins the folder and the name with one slash. This is safe because cleanPath never leaves a
// trailing slash (for example "/home/u/.local/share" + "/" + name).
QString ProgramDataFolder() { return CommonAppDataFolder() + QLatin1Char('/') + QLatin1String(PROGRAM_DATA_NAME); }
