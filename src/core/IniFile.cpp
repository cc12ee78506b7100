#include "IniFile.h"

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QStringDecoder>

#include "FileStamp.h"
#include "FileWrite.h"

namespace {

// The file as lines; decoded as UTF-8 when it is valid UTF-8, otherwise as an
// 8-bit Windows text (older installations wrote the ANSI code page). Nothing
// when the file exists but cannot be read: a writer must then leave it alone,
// or one new key would replace every other line of it.
std::optional<QStringList> ReadLinesChecked(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!f.exists())
            return QStringList();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> SectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool IsComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';'));
}

// Key of a "key=value" line, or nothing for other lines.
std::optional<QString> KeyOf(const QString &line)
{
    if (IsComment(line))
        return std::nullopt;
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return line.left(eq).trimmed();
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Index range [begin, end) of the section's body lines, begin pointing at the
// header line; nothing when the section is absent.
std::optional<std::pair<int, int>> FindSection(const QStringList &lines, const QString &section)
{
    // Names are written trimmed and read trimmed from the file: a name asked
    // for with blanks around it must find the same section.
    const QString wanted = section.trimmed();
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines.at(i));
        if (!name || !SameName(*name, wanted))
            continue;
        int end = i + 1;
        while (end < lines.size() && !SectionName(lines.at(end)))
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<QString> FindValue(const QStringList &lines, const QString &section, const QString &key)
{
    const auto range = FindSection(lines, section);
    if (!range)
        return std::nullopt;
    const QString wanted = key.trimmed();
    for (int i = range->first + 1; i < range->second; ++i) {
        const auto k = KeyOf(lines.at(i));
        if (k && SameName(*k, wanted)) {
            const QString &line = lines.at(i);
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        }
    }
    return std::nullopt;
}

// A file as read, with an index of its values by section and key (both case
// folded; the first section of a name and the first key in it count, as
// FindSection and FindValue read them).
struct TParsedIni
{
    QStringList Lines;
    QHash<QString, QString> Values;

    static QString IndexKey(const QString &section, const QString &key)
    {
        return section.trimmed().toCaseFolded() + QLatin1Char('\n') + key.trimmed().toCaseFolded();
    }

    explicit TParsedIni(QStringList lines)
        : Lines(std::move(lines))
    {
        QSet<QString> seenSections;
        bool indexing = false;
        QString section;
        for (const QString &line : std::as_const(Lines)) {
            if (const auto name = SectionName(line)) {
                section = name->toCaseFolded();
                indexing = !seenSections.contains(section);
                seenSections.insert(section);
                continue;
            }
            if (!indexing)
                continue;
            const auto k = KeyOf(line);
            if (!k)
                continue;
            const QString at = section + QLatin1Char('\n') + k->toCaseFolded();
            if (!Values.contains(at))
                Values.insert(at, line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
        }
    }

    std::optional<QString> Value(const QString &section, const QString &key) const
    {
        const auto it = Values.constFind(IndexKey(section, key));
        if (it == Values.constEnd())
            return std::nullopt;
        return *it;
    }
};

// Keys are read at the moment they are used, so that a hand edit of the file
// takes effect at the next use; some are read for every telegram. The files
// are kept parsed and read again only when one stat() says they changed
// (size, times, inode), which costs a fraction of opening and parsing them.
class TIniCache
{
public:
    std::shared_ptr<const TParsedIni> Get(const QString &file)
    {
        const TFileStamp stamp = StampOfFile(file);
        {
            QMutexLocker hold(&FMutex);
            const auto it = FFiles.constFind(file);
            if (it != FFiles.constEnd() && it->Stamp == stamp)
                return it->Parsed;
        }
        // Read after the stat: a change in between leaves an older stamp
        // behind, and the next read reads the file again.
        std::optional<QStringList> lines = ReadLinesChecked(file);
        auto parsed = std::make_shared<const TParsedIni>(lines.value_or(QStringList()));
        if (!lines)
            return parsed; // unreadable now: read again next time
        QMutexLocker hold(&FMutex);
        if (FFiles.size() >= MaxFiles)
            FFiles.clear();
        FFiles.insert(file, { stamp, parsed });
        return parsed;
    }

    void Forget(const QString &file)
    {
        QMutexLocker hold(&FMutex);
        FFiles.remove(file);
    }

private:
    // A handful of INI files are read; tests create many more.
    static constexpr qsizetype MaxFiles = 64;
    struct TEntry
    {
        TFileStamp Stamp;
        std::shared_ptr<const TParsedIni> Parsed;
    };
    QMutex FMutex;
    QHash<QString, TEntry> FFiles;
};

TIniCache &IniCache()
{
    static TIniCache cache;
    return cache;
}

std::shared_ptr<const TParsedIni> Parsed(const QString &file) { return IniCache().Get(file); }

// Serialises writers of one file across threads and processes. The lock file
// lies beside the INI file; a lock left by a dead process is taken over.
class TIniWriteLock
{
public:
    explicit TIniWriteLock(const QString &file)
        : FLock(file + QStringLiteral(".lck"))
    {
        FLock.setStaleLockTime(0);
        // A write takes milliseconds; ten seconds means the other writer hangs.
        FLocked = FLock.tryLock(10000);
    }
    bool Locked() const { return FLocked; }

private:
    QLockFile FLock;
    bool FLocked = false;
};

bool WriteLines(const QString &file, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return SaveWholeFile(file, bytes);
}

template <typename Change> bool ModifyFile(const QString &file, Change change)
{
    const QFileInfo info(file);
    if (!info.absoluteDir().exists())
        return false;
    TIniWriteLock lock(file);
    if (!lock.Locked())
        return false;
    std::optional<QStringList> lines = ReadLinesChecked(file);
    if (!lines) {
        ReportFileError(QStringLiteral("File not saved, it could not be read and is kept as it is: ") + file);
        return false;
    }
    if (!change(*lines))
        return true;
    // The stamp would show the new file too; dropping it also covers a file
    // system whose times are coarser than two writes in a row.
    IniCache().Forget(file);
    const bool written = WriteLines(file, *lines);
    IniCache().Forget(file);
    return written;
}

} // namespace

bool IsSafeIniName(const QString &name)
{
    for (const QChar c : name) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('\r')
            || c == QLatin1Char('\n'))
            return false;
    }
    return !name.trimmed().isEmpty();
}

bool IsSafeIniValue(const QString &value)
{
    return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    return Parsed(file)->Value(section, key).value_or(defaultValue);
}

bool WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // A key line starting with ";" reads as a comment: such a key could be
    // written but never read back, and every write would add another line.
    if (!IsSafeIniName(section) || !IsSafeIniName(key) || key.trimmed().startsWith(QLatin1Char(';'))
        || !IsSafeIniValue(value))
        return false;
    const QString wantedKey = key.trimmed();
    return ModifyFile(file, [&](QStringList &lines) {
        const QString newLine = wantedKey + QLatin1Char('=') + value;
        const auto range = FindSection(lines, section);
        if (!range) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
            lines.append(newLine);
            return true;
        }
        int insertAt = range->first + 1;
        for (int i = range->first + 1; i < range->second; ++i) {
            const auto k = KeyOf(lines.at(i));
            if (k && SameName(*k, wantedKey)) {
                // Keep the key as it is spelt in the file; hand edits stay recognisable.
                lines[i] = *k + QLatin1Char('=') + value;
                return true;
            }
            if (!lines.at(i).trimmed().isEmpty())
                insertAt = i + 1;
        }
        lines.insert(insertAt, newLine);
        return true;
    });
}

bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool defaultValue)
{
    const auto value = Parsed(file)->Value(section, key);
    if (!value)
        return defaultValue;
    bool numeric = false;
    const qlonglong n = value->toLongLong(&numeric);
    return numeric ? n != 0 : defaultValue;
}

bool WriteIniBool(const QString &file, const QString &section, const QString &key, bool value)
{
    return WriteIniString(file, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool EraseIniSection(const QString &file, const QString &section)
{
    if (!QFileInfo::exists(file))
        return true;
    return ModifyFile(file, [&](QStringList &lines) {
        bool changed = false;
        while (const auto range = FindSection(lines, section)) {
            lines.erase(lines.begin() + range->first, lines.begin() + range->second);
            changed = true;
        }
        return changed;
    });
}

bool IniSectionExists(const QString &file, const QString &section)
{
    return FindSection(Parsed(file)->Lines, section).has_value();
}

int ReadIniInteger(const QString &file, const QString &section, const QString &key, int defaultValue)
{
    bool numeric = false;
    const int n = ReadIniString(file, section, key, QString()).toInt(&numeric);
    return numeric ? n : defaultValue;
}

QStringList ReadIniSectionKeys(const QString &file, const QString &section)
{
    const auto parsed = Parsed(file);
    const QStringList &lines = parsed->Lines;
    const auto range = FindSection(lines, section);
    QStringList keys;
    if (!range)
        return keys;
    for (int i = range->first + 1; i < range->second; ++i) {
        if (const auto k = KeyOf(lines.at(i)))
            keys.append(*k);
    }
    return keys;
}

bool WriteIniSection(const QString &file, const QString &section, const QList<QPair<QString, QString>> &values)
{
    if (!IsSafeIniName(section))
        return false;
    QStringList body;
    QHash<QString, qsizetype> lineOfKey;
    for (const auto &[key, value] : values) {
        const QString name = key.trimmed();
        if (!IsSafeIniName(name) || name.startsWith(QLatin1Char(';')) || !IsSafeIniValue(value))
            continue;
        const QString folded = name.toCaseFolded();
        const auto known = lineOfKey.constFind(folded);
        if (known != lineOfKey.constEnd()) {
            body[*known] = name + QLatin1Char('=') + value;
            continue;
        }
        lineOfKey.insert(folded, body.size());
        body.append(name + QLatin1Char('=') + value);
    }
    return ModifyFile(file, [&](QStringList &lines) {
        bool erased = false;
        while (const auto range = FindSection(lines, section)) {
            lines.erase(lines.begin() + range->first, lines.begin() + range->second);
            erased = true;
        }
        if (body.isEmpty())
            return erased;
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        lines.append(body);
        return true;
    });
}

int EraseIniSectionsWhere(const QString &file, const QString &key, const TSectionEraseTest &erase)
{
    if (!QFileInfo::exists(file))
        return 0;
    int erased = 0;
    const bool ok = ModifyFile(file, [&](QStringList &lines) {
        // Every section once, in file order; a name given twice is one section.
        QStringList sections;
        for (const QString &line : std::as_const(lines)) {
            const auto name = SectionName(line);
            if (name && !sections.contains(*name, Qt::CaseInsensitive))
                sections.append(*name);
        }
        for (const QString &section : std::as_const(sections)) {
            if (!erase(section, FindValue(lines, section, key)))
                continue;
            while (const auto range = FindSection(lines, section))
                lines.erase(lines.begin() + range->first, lines.begin() + range->second);
            ++erased;
        }
        return erased > 0;
    });
    return ok ? erased : -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return ReadIniString(FFileName, section, key, defaultValue);
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value) const
{
    return WriteIniString(FFileName, section, key, value);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadIniBool(FFileName, section, key, defaultValue);
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value) const
{
    return WriteIniBool(FFileName, section, key, value);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    return ReadIniInteger(FFileName, section, key, defaultValue);
}

bool TIniFile::ReadFlag(const QString &section, const QString &key) const
{
    return ReadString(section, key, QStringLiteral("0")) != QLatin1String("0");
}

bool TIniFile::WriteFlag(const QString &section, const QString &key, bool on) const
{
    return WriteString(section, key, on ? QStringLiteral("-1") : QStringLiteral("0"));
}

bool TIniFile::EraseSection(const QString &section) const { return EraseIniSection(FFileName, section); }

bool TIniFile::SectionExists(const QString &section) const { return IniSectionExists(FFileName, section); }

QStringList TIniFile::SectionKeys(const QString &section) const { return ReadIniSectionKeys(FFileName, section); }
