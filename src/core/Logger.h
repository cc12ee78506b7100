#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>

enum TLogKind
{
    lkInfo,
    lkWarning,
    lkError
};

QString LogKindText(TLogKind kind);

class TLogItem
{
public:
    TLogItem(const QString &text, TLogKind kind, const QDateTime &timestamp = QDateTime::currentDateTime());
    // "hh:mm:ss.zzz | Info | text"
    QString AsString() const;

private:
    QDateTime FTimestamp;
    QString FStr;
    TLogKind FKind;
};

// The application log. Items are buffered and the daily file is appended on
// every third item and on Save, so a busy program does not open the file for
// every line. While inactive nothing is recorded. Items that cannot be written
// (full disk, folder gone) stay buffered for the next try, at most
// MAX_BUFFERED of them: the oldest go first, and a line says how many.
class TLogger
{
public:
    static constexpr int MAX_BUFFERED = 5000;

    TLogger();

    void Add(const QString &text, TLogKind kind);
    void Info(const QString &text) { Add(text, lkInfo); }
    void Warning(const QString &text) { Add(text, lkWarning); }
    void Error(const QString &text) { Add(text, lkError); }
    void Save();

    bool Active() const { return FActive; }
    void SetActive(bool active);

    const QString &Directory() const { return FDirectory; }
    // Creates the folder; it becomes the log folder only when that succeeds.
    void SetDirectory(const QString &folder);

    // Date-time format (Qt notation) of the file name, "yyyyMMdd" for one file a day.
    void SetFileFormat(const QString &format) { FFileFormat = format; }
    QString CurrentFileName() const;
    int Buffered() const { return static_cast<int>(FItems.size()); }

    // Tests fix the clock with this.
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

private:
    QList<TLogItem> FItems;
    qint64 FDropped = 0;
    QString FDirectory;
    bool FActive = false;
    QString FFileFormat = QStringLiteral("yyyyMMddhhmm");
    QString FFileEnding = QStringLiteral("_log.txt");
    std::function<QDateTime()> FClock;
};
