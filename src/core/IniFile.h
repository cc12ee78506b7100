#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

// Windows profile-file access: sections and keys are compared without regard to
// case, every call opens the file, does one access and closes it again, so a
// value edited by hand is seen by the next read and each write is on disk at
// once. Writers of one file are serialised across threads and processes, and a
// write replaces the file atomically, so a reader never sees half a file.
//
// Section and key names must not contain "[", "]", "=" or a line break, and a
// value must not contain a line break: such text (it arrives from controllers,
// units and the DMS) would change the file's structure. The write functions
// refuse it and return false, as they do when the file cannot be written.

QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &defaultValue);
bool WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value);
bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool defaultValue);
bool WriteIniBool(const QString &file, const QString &section, const QString &key, bool value);
bool EraseIniSection(const QString &file, const QString &section);
bool IniSectionExists(const QString &file, const QString &section);

// Convenience beyond the six functions: an integer read with a default for
// missing or non-numeric values, the key names of one section, and a whole
// section written at once (its old keys go; a key given twice keeps its
// first place and its last value; unsafe names and values are left out).
int ReadIniInteger(const QString &file, const QString &section, const QString &key, int defaultValue);
QStringList ReadIniSectionKeys(const QString &file, const QString &section);
bool WriteIniSection(const QString &file, const QString &section, const QList<QPair<QString, QString>> &values);

// Erases every section for which erase(section, its value of key, if any)
// says so, all under one hold of the file's write lock: a writer refreshing a
// section meanwhile waits until the erase is written, so a section is never
// erased on a value that was replaced after it was read. Returns the number of
// sections erased, or -1 when the file could not be written.
using TSectionEraseTest = std::function<bool(const QString &section, const std::optional<QString> &value)>;
int EraseIniSectionsWhere(const QString &file, const QString &key, const TSectionEraseTest &erase);

bool IsSafeIniName(const QString &name);
bool IsSafeIniValue(const QString &value);

// One INI file by path, for callers that read and write many keys of it.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName)
        : FFileName(fileName)
    {
    }

    const QString &FileName() const { return FFileName; }
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    bool WriteString(const QString &section, const QString &key, const QString &value) const;
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    bool WriteBool(const QString &section, const QString &key, bool value) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Flag-text keys: written "-1"/"0" by check boxes, anything but "0" reads as on.
    bool ReadFlag(const QString &section, const QString &key) const;
    bool WriteFlag(const QString &section, const QString &key, bool on) const;
    bool EraseSection(const QString &section) const;
    bool SectionExists(const QString &section) const;
    QStringList SectionKeys(const QString &section) const;

private:
    QString FFileName;
};
