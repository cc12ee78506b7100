/*
 * Holds the application name, data folder and version, and owns the settings store and the file
 * dictionary. Setting the name rebuilds the data folder and points both stores at it. Setup sets
 * the name first and then the version.
 */
#include "AppManager.h"

#include <QDir>

#include "DataFolder.h"
#include "FileDictionary.h"
#include "Settings.h"

TAppManager::TAppManager()
    : FSettings(std::make_unique<TSettings>())
    , FDictionary(std::make_unique<TFileDictionary>())
{
}

TAppManager::~TAppManager() = default;

void TAppManager::SetData(TAppData key, const QString &value)
{
    switch (key) {
    case adName:
        FAppName = value;
        // For example, the name "X" gives CommonAppDataFolder() + "/X/".
        FDataFolder = CommonAppDataFolder() + QLatin1Char('/') + value + QLatin1Char('/');
        FSettings->SetFileName(FDataFolder + QStringLiteral("settings.txt"));
        // The folder is created before SetDirectory, which lists its files and loads the first
        // language.
        QDir().mkpath(FDataFolder + QStringLiteral("languages"));
        FDictionary->SetDirectory(FDataFolder + QStringLiteral("languages"));
        break;
    case adDataFolder:
        FDataFolder = value;
        // Only the folder changes. The settings file and the dictionary keep the paths taken from
        // the name.
        break;
    case adVersion:
        FVersion = value;
        break;
    }
}

TDictionary &TAppManager::Dictionary() const { return *FDictionary; }

QString TAppManager::GetData(TAppData key) const
{
    switch (key) {
    case adName:
        return FAppName;
    case adDataFolder:
        return FDataFolder;
    case adVersion:
        return FVersion;
    }
    // Reached only for a value outside the enum.
    return QString();
}

bool TAppManager::LoadSettings(QString *error) { return FSettings->Load(FSettings->FileName(), error); }

void TAppManager::Setup(const QString &name, const QString &version)
{
    SetData(adName, name);
    SetData(adVersion, version);
}
