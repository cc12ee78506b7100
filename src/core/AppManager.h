#pragma once

#include <memory>

#include <QString>

class TDictionary;
class TFileDictionary;
class TSettings;

enum TAppData
{
    adName,
    adDataFolder,
    adVersion
};

// Process-wide data created before any window: the application name, its data
// folder and version, the settings store and the word dictionary.
class TAppManager
{
public:
    TAppManager();
    ~TAppManager();

    // adName also derives the data folder (common application data + name), the
    // settings file and creates the languages folder.
    void SetData(TAppData key, const QString &value);
    QString GetData(TAppData key) const;
    bool LoadSettings(QString *error = nullptr);
    void Setup(const QString &name, const QString &version);

    TSettings &Settings() const { return *FSettings; }
    TDictionary &Dictionary() const;

private:
    QString FAppName;
    QString FVersion;
    QString FDataFolder;
    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TFileDictionary> FDictionary;
};
