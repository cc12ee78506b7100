#include "DataFolderSetup.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// The payload lives in a static library; without this call the linker drops it.
static void InitPayload() { Q_INIT_RESOURCE(payload); }

TDataFolderSetup::TDataFolderSetup(const QString &dataFolder)
    : FDataFolder(QDir::cleanPath(dataFolder))
{
    InitPayload();
}

bool TDataFolderSetup::Run()
{
    static const QStringList folders { QStringLiteral("settings"), QStringLiteral("speech"), QStringLiteral("database"),
        QStringLiteral("log"), QStringLiteral("backup") };
    for (const QString &folder : folders) {
        if (!QDir().mkpath(FDataFolder + QLatin1Char('/') + folder)) {
            FError = QStringLiteral("cannot create %1/%2").arg(FDataFolder, folder);
            return false;
        }
    }
    return CopyPayload(QStringLiteral(":/payload"), FDataFolder);
}

bool TDataFolderSetup::CopyPayload(const QString &resourceDir, const QString &targetDir)
{
    QDirIterator it(resourceDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(resourceDir.size() + 1);
        const QString target = targetDir + QLatin1Char('/') + relative;
        if (QFileInfo::exists(target))
            continue;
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
