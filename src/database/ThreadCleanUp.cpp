/*
 * Removes old sections from an INI file on a worker thread. SetStartValues stores the protocol,
 * the file and the date, then starts the thread. run() cleans up only for pAutolineCSV and reports
 * the number of removed sections through CleanedUp. The thread object deletes itself once run()
 * has returned.
 */
#include "ThreadCleanUp.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "IniFile.h"

namespace {

// The section names of an INI file, in file order, without duplicates.
QStringList SectionNames(const QString &fileName)
{
    QStringList sections;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return sections;
    // Takes the text inside the first bracket pair at the start of a line; blanks before it are
    // allowed.
    static const QRegularExpression header(QStringLiteral("^\\s*\\[([^\\]]*)\\]"));
    QSet<QString> seen;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const QRegularExpressionMatch match = header.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1).trimmed();
        // Duplicates are found ignoring case, and the first spelling seen is kept.
        if (!seen.contains(name.toLower())) {
            seen.insert(name.toLower());
            sections.append(name);
        }
    }
    return sections;
}

} // namespace

TCleanUp::TCleanUp(QObject *parent)
    : QThread(parent)
{
    // Since the object deletes itself, its owner must not use it after the thread has finished.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TCleanUp::SetStartValues(TSoftware protokoll, const QString &automasterIni, const QDate &today)
{
    FProtokoll = protokoll;
    FIniFile = automasterIni;
    FToday = today;
    start();
}

// Gives the day numbers that the Date keys are compared against in CleanUpAutomasterIni.
qint64 TCleanUp::DayNumber(const QDate &date) { return QDate(1899, 12, 30).daysTo(date); }

int TCleanUp::CleanUpAutomasterIni(const QString &automasterIni, const QDate &today)
{
    const qint64 limit = DayNumber(today) - KEEP_DAYS;
    int erased = 0;
    for (const QString &section : SectionNames(automasterIni)) {
        bool ok = false;
        const qint64 date = ReadIniString(automasterIni, section, QStringLiteral("Date"), QStringLiteral("0"))
                                .trimmed()
                                .toLongLong(&ok);
        // A missing or non-numeric Date counts as 0, so such a section is erased whenever limit is
        // positive. With day number 45000 and a KEEP_DAYS of 30, limit is 44970: Date 44969 is
        // erased and 44970 is kept. Only erasures that EraseIniSection reports as done are
        // counted.
        if ((ok ? date : 0) < limit && EraseIniSection(automasterIni, section))
            ++erased;
    }
    return erased;
}

void TCleanUp::run()
{
    int erased = 0;
    if (FProtokoll == pAutolineCSV)
        erased = CleanUpAutomasterIni(FIniFile, FToday);
    emit CleanedUp(erased);
}
