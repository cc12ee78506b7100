#include "CleanUpThread.h"

#include <algorithm>

#include "IniFile.h"

TCleanUp::TCleanUp(QObject *parent)
    : QThread(parent)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCleanUp::SetStartValues(TSoftware protokoll, const QString &automasterIni, const QDate &today)
{
    FProtokoll = protokoll;
    FIniFile = automasterIni;
    FToday = today;
    start();
}

qint64 TCleanUp::DayNumber(const QDate &date) { return QDate(1899, 12, 30).daysTo(date); }

int TCleanUp::CleanUpAutomasterIni(const QString &automasterIni, const QDate &today, const TOldSectionHook &found)
{
    const qint64 limit = DayNumber(today) - KEEP_DAYS;
    // The export refreshes an order's Date while this runs: the date is read
    // and the section erased under the file's write lock, so a section
    // refreshed after its date was read is never erased.
    const int erased = EraseIniSectionsWhere(
        automasterIni, QStringLiteral("Date"), [&](const QString &section, const std::optional<QString> &value) {
            bool ok = false;
            const qint64 date = value.value_or(QStringLiteral("0")).trimmed().toLongLong(&ok);
            if ((ok ? date : 0) >= limit)
                return false;
            if (found)
                found(section);
            return true;
        });
    return std::max(erased, 0);
}

void TCleanUp::run()
{
    int erased = 0;
    if (FProtokoll == pAutolineCSV)
        erased = CleanUpAutomasterIni(FIniFile, FToday);
    emit CleanedUp(erased);
}
