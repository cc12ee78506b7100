/*
 * Creates the data folder's five subfolders, copies in each payload resource file that is not
 * there yet, and builds database/file.db from the template script when it is missing. Existing
 * language files under speech/ are instead merged with the payload's copy. Each step appends what
 * it created or extended to FWritten, relative to the data folder. The first failure stops Run and
 * leaves its message in FError. The constructor registers the payload resources, so it must run
 * before any ":/payload" path is read.
 */
#include "DataFolderSetup.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "IniFile.h"

// The payload lives in a static library; without this call the linker drops it.
static void InitPayload() { Q_INIT_RESOURCE(payload); }

// cleanPath drops a trailing slash, so "/data/" becomes "/data" and the joins below give single
// separators.
TDataFolderSetup::TDataFolderSetup(const QString &dataFolder)
    : FDataFolder(QDir::cleanPath(dataFolder))
{
    InitPayload();
}

bool TDataFolderSetup::Run()
{
    static const QStringList folders { QStringLiteral("settings"), QStringLiteral("speech"), QStringLiteral("database"),
        QStringLiteral("log"), QStringLiteral("backup") };
    // mkpath also succeeds on a folder that exists already, so a rerun passes this loop.
    for (const QString &folder : folders) {
        if (!QDir().mkpath(FDataFolder + QLatin1Char('/') + folder)) {
            FError = QStringLiteral("cannot create %1/%2").arg(FDataFolder, folder);
            return false;
        }
    }
    // The && short-circuits: the database is only built after every payload file was copied or
    // merged.
    return CopyPayload(QStringLiteral(":/payload"), FDataFolder) && CreateDatabase();
}

bool TDataFolderSetup::CreateDatabase()
{
    const QString target = FDataFolder + QStringLiteral("/database/file.db");
    // An existing database is never opened or rebuilt, and nothing is added to Written.
    if (QFileInfo::exists(target))
        return true;
    QFile templateFile(QStringLiteral(":/template/database/file.sql"));
    if (!templateFile.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("database template missing");
        return false;
    }
    const QByteArray script = templateFile.readAll();
    // Built under another name and renamed when complete: the program takes
    // any file.db it finds as the database, so a half-built one must never
    // carry that name.
    const QString building = target + QStringLiteral(".new");
    // Clears a .new file left by an interrupted run, so the script runs on an empty file.
    QFile::remove(building);
    sqlite3 *db = nullptr;
    // SQLite can return a handle even when opening fails, which is why sqlite3_errmsg and
    // sqlite3_close below run on both paths.
    int rc = sqlite3_open_v2(
        QFile::encodeName(building).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        FError = QStringLiteral("cannot create %1: %2")
                     .arg(target, QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db)));
    sqlite3_free(message);
    // Closed before the rename, so the file is complete when it takes its final name.
    sqlite3_close(db);
    if (rc != SQLITE_OK || !QFile::rename(building, target)) {
        QFile::remove(building);
        // Keeps the SQLite text when there is one; otherwise the rename failure is reported.
        if (FError.isEmpty())
            FError = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    FWritten.append(QStringLiteral("database/file.db"));
    return true;
}

bool TDataFolderSetup::CopyPayload(const QString &resourceDir, const QString &targetDir)
{
    QDirIterator it(resourceDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Strips the resource folder and its slash: ":/payload/settings/a.ini" gives
        // "settings/a.ini".
        const QString relative = source.mid(resourceDir.size() + 1);
        const QString target = targetDir + QLatin1Char('/') + relative;
        // Existing files are kept; only those under speech/ are merged, all others stay as
        // installed.
        if (QFileInfo::exists(target)) {
            if (relative.startsWith(QLatin1String("speech/")) && !AddMissingTexts(source, target))
                return false;
            continue;
        }
        // Creates subfolders the payload has below the five made in Run.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
            FError = QStringLiteral("cannot write %1").arg(target);
            return false;
        }
        // Files copied out of the resources are read-only; the program edits them.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        FWritten.append(relative);
    }
    return true;
}

bool TDataFolderSetup::AddMissingTexts(const QString &source, const QString &target)
{
    // A newer program brings texts under new numbers; an installed language
    // file keeps every text it has (the workshop may have edited them) and
    // only gains the numbers it lacks.
    static const QStringList sections { QStringLiteral("MESSAGES"), QStringLiteral("INDEX") };
    int added = 0;
    for (const QString &section : sections) {
        const QStringList installedKeys = ReadIniSectionKeys(target, section);
        QSet<QString> installed;
        QList<QPair<QString, QString>> values;
        for (const QString &key : installedKeys) {
            // Keys compare lowercased, so a source key differing only in case is not added again.
            installed.insert(key.toLower());
            values.append({ key, ReadIniString(target, section, key, QString()) });
        }
        // Installed keys come first in their own order and the missing ones are appended after
        // them.
        const int before = static_cast<int>(values.size());
        for (const QString &key : ReadIniSectionKeys(source, section)) {
            if (!installed.contains(key.toLower()))
                values.append({ key, ReadIniString(source, section, key, QString()) });
        }
        // A section that gains nothing is not rewritten.
        if (values.size() == before)
            continue;
        if (!WriteIniSection(target, section, values)) {
            FError = QStringLiteral("cannot write %1").arg(target);
            return false;
        }
        added += static_cast<int>(values.size()) - before;
    }
    if (added > 0)
        FWritten.append(
            QStringLiteral("%1 (%2 new texts)").arg(target.section(QLatin1Char('/'), -2), QString::number(added)));
    return true;
}
