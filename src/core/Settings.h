#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>

enum TSettingKind
{
    skString = 0,
    skInteger = 1,
    skBool = 2
};

// Receives key, old value text and new value text of every change.
using TOnChangeSettings = std::function<void(const QString &key, const QString &oldValue, const QString &newValue)>;

class TSettingItem
{
public:
    TSettingItem(const QString &key, TSettingKind kind, const QVariant &defaultValue);

    const QString &Key() const { return FKey; }
    TSettingKind Kind() const { return FKind; }
    const QVariant &Value() const { return FValue; }

    QString AsString() const;
    int AsInteger() const;
    bool AsBool() const;
    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsBool(bool value);

    // "key|kind|value" with booleans as "-1"/"0".
    QString ExportLine() const;
    // Parses such a line into this item. False (with the reason) when the kind
    // or the value cannot be converted; the item is then left unchanged.
    bool ImportLine(const QString &line, QString *error = nullptr);

    // Takes over value and kind of another item (used while loading).
    void Assign(const TSettingItem &other);

    void SetOnChange(TOnChangeSettings listener) { FOnChangeSettings = std::move(listener); }

private:
    void Change(const QVariant &value, TSettingKind kind);
    static QString ValueText(const QVariant &value, TSettingKind kind);

    QString FKey;
    TSettingKind FKind;
    QVariant FValue;
    QVariant FDefault;
    TOnChangeSettings FOnChangeSettings;
};

// The small typed store behind "settings.txt": log, file backup copies and the
// daily restart. Entries keep their registration order.
class TSettings
{
public:
    explicit TSettings(const QString &fileName = {});
    ~TSettings();

    void Add(const QString &key, TSettingKind kind, const QVariant &defaultValue);
    // The first entry with exactly this key, or the scratch entry; never fails.
    TSettingItem &GetValue(const QString &key);

    // Loads the file if it exists. False when a line could not be converted;
    // the entries read before it keep their values. Such a file is never
    // saved over while the program runs: the lines after the bad one are
    // still good, and the defaults would replace them.
    bool Load(const QString &fileName, QString *error = nullptr);
    // False when the file could not be written (the old one stays) or was not
    // written because it could not be read at start.
    bool Save(const QString &fileName = {});

    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &fileName) { FFileName = fileName; }
    void SetOnChangeSettings(TOnChangeSettings listener) { FOnChangeSettings = std::move(listener); }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    void Relay(const QString &key, const QString &oldValue, const QString &newValue);
    TSettingItem *Find(const QString &key);

    QString FFileName;
    std::vector<std::unique_ptr<TSettingItem>> FItems;
    std::unique_ptr<TSettingItem> FTmpItem;
    TOnChangeSettings FOnChangeSettings;
    // The file that could not be read, and whether a refused save said so.
    QString FUnreadFile;
    bool FRefusalReported = false;
};
