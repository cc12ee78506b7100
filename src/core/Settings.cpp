/*
 * Typed settings stored as "key|kind|value" lines. Each TSettingItem holds a value and its kind,
 * converts between text, integer and bool views, and reports setter calls to its listener, which
 * TSettings forwards to its own. Load reads each line into one scratch item and copies value and
 * kind onto the registered entry with that key. A file that fails to open or has a bad line stops
 * the load, and Save then refuses to write over it. Save writes the registered entries in order.
 */
#include "Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "FileWrite.h"

namespace {

// "true"/"false" are accepted in any case; otherwise the text must be an integer, and any non-zero
// value is true. So "-1" gives true, "0" false, and "yes" sets ok false and gives false.
bool ParseBool(const QString &text, bool *ok)
{
    *ok = true;
    if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
        return false;
    const qlonglong n = text.toLongLong(ok);
    return *ok && n != 0;
}

} // namespace

TSettingItem::TSettingItem(const QString &key, TSettingKind kind, const QVariant &defaultValue)
    : FKey(key)
    , FKind(kind)
    , FValue(defaultValue)
    , FDefault(defaultValue)
{
}

QString TSettingItem::ValueText(const QVariant &value, TSettingKind kind)
{
    switch (kind) {
    case skBool:
        // Booleans are written as "-1" and "0", the form ParseBool reads back.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case skInteger:
        return QString::number(value.toInt());
    case skString:
        break;
    }
    return value.toString();
}

QString TSettingItem::AsString() const
{
    // Unlike the file form, a bool reads here as "True" or "False".
    return FKind == skBool ? (FValue.toBool() ? QStringLiteral("True") : QStringLiteral("False")) : FValue.toString();
}

int TSettingItem::AsInteger() const
{
    if (FKind == skBool)
        return FValue.toBool() ? -1 : 0;
    return FValue.toString().toInt();
}

bool TSettingItem::AsBool() const
{
    if (FKind == skString) {
        bool ok = false;
        // A string that ParseBool cannot read gives false.
        return ParseBool(FValue.toString(), &ok);
    }
    return FValue.toBool();
}

void TSettingItem::SetAsString(const QString &value) { Change(value, skString); }

void TSettingItem::SetAsInteger(int value) { Change(value, skInteger); }

void TSettingItem::SetAsBool(bool value) { Change(value, skBool); }

void TSettingItem::Change(const QVariant &value, TSettingKind kind)
{
    // The listener gets both texts before the value changes, the old one in the old kind, even
    // when nothing differs. The setters also change the kind, so SetAsInteger on a string entry
    // makes it an integer entry.
    if (FOnChangeSettings)
        FOnChangeSettings(FKey, ValueText(FValue, FKind), ValueText(value, kind));
    FValue = value;
    FKind = kind;
}

QString TSettingItem::ExportLine() const
{
    return FKey + QLatin1Char('|') + QString::number(static_cast<int>(FKind)) + QLatin1Char('|')
        + ValueText(FValue, FKind);
}

bool TSettingItem::ImportLine(const QString &line, QString *error)
{
    // Missing fields read as empty strings, so a line without '|' fails on the kind. An empty
    // string value is accepted; an empty integer is not.
    const QStringList parts = line.split(QLatin1Char('|'));
    const QString key = parts.value(0);
    bool ok = false;
    const int kind = parts.value(1).toInt(&ok);
    if (!ok || kind < skString || kind > skBool) {
        if (error)
            *error = QStringLiteral("'%1' is not a valid setting kind").arg(parts.value(1));
        return false;
    }
    const QString text = parts.value(2);
    QVariant value;
    switch (static_cast<TSettingKind>(kind)) {
    case skString:
        value = text;
        break;
    case skInteger:
        value = text.toInt(&ok);
        break;
    case skBool:
        value = ParseBool(text, &ok);
        break;
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("'%1' is not a valid value for setting %2").arg(text, key);
        return false;
    }
    // Fields are set only after every check passed, and the change listener is not called.
    FKey = key;
    FKind = static_cast<TSettingKind>(kind);
    FValue = value;
    return true;
}

void TSettingItem::Assign(const TSettingItem &other)
{
    FValue = other.FValue;
    FKind = other.FKind;
}

TSettings::TSettings(const QString &fileName)
    : FFileName(fileName)
    , FTmpItem(std::make_unique<TSettingItem>(QStringLiteral("default"), skBool, false))
{
}

TSettings::~TSettings() = default;

void TSettings::Add(const QString &key, TSettingKind kind, const QVariant &defaultValue)
{
    auto item = std::make_unique<TSettingItem>(key, kind, defaultValue);
    // Duplicate keys are not rejected; Find returns the first.
    item->SetOnChange([this](const QString &k, const QString &o, const QString &n) { Relay(k, o, n); });
    FItems.push_back(std::move(item));
}

TSettingItem *TSettings::Find(const QString &key)
{
    for (auto &item : FItems) {
        if (item->Key() == key)
            return item.get();
    }
    return nullptr;
}

TSettingItem &TSettings::GetValue(const QString &key)
{
    TSettingItem *item = Find(key);
    return item ? *item : *FTmpItem;
}

void TSettings::Relay(const QString &key, const QString &oldValue, const QString &newValue)
{
    if (FOnChangeSettings)
        FOnChangeSettings(key, oldValue, newValue);
}

bool TSettings::Load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    // A missing file is not an error: the entries keep their defaults and the file name is not
    // changed.
    if (!QFileInfo::exists(fileName))
        return true;
    FFileName = fileName;
    if (!file.open(QIODevice::ReadOnly)) {
        FUnreadFile = fileName;
        if (error)
            *error = fileName + QStringLiteral(": ") + file.errorString()
                + QStringLiteral("; the file is kept as it is and not saved");
        return false;
    }
    // Written in the ANSI code page; Latin-1 reads what we write.
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    int number = 0;
    for (const QString &line : lines) {
        ++number;
        // Empty lines, such as the one after the final line break, are skipped but still counted,
        // so reported line numbers match the file.
        if (line.isEmpty())
            continue;
        QString lineError;
        if (!FTmpItem->ImportLine(line, &lineError)) {
            FUnreadFile = fileName;
            if (error)
                *error = fileName + QStringLiteral(" line ") + QString::number(number) + QStringLiteral(": ")
                    + lineError + QStringLiteral("; the file is kept as it is and not saved");
            return false;
        }
        // Lines whose key is not registered are read but not kept.
        if (TSettingItem *item = Find(FTmpItem->Key()))
            item->Assign(*FTmpItem);
    }
    return true;
}

bool TSettings::Save(const QString &fileName)
{
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        FFileName = fileName;
    QByteArray bytes;
    for (const auto &item : FItems) {
        bytes += item->ExportLine().toLatin1();
        bytes += "\r\n";
    }
    // The refusal is reported once per run; later saves to that file just return false.
    if (!FUnreadFile.isEmpty() && FUnreadFile == FFileName) {
        if (!FRefusalReported)
            ReportFileError(
                QStringLiteral("File not saved, it could not be read at start and is kept as it is: ") + FFileName);
        FRefusalReported = true;
        return false;
    }
    return SaveWholeFile(FFileName, bytes);
}
