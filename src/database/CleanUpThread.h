#pragma once

#include <functional>

#include <QDate>
#include <QString>
#include <QThread>

#include "Software.h"

// Removes old orders from "automaster.ini" (Autoline CSV keeps one section per
// order with the day number of its last export in Date). Runs once per
// program start, 30 s after the first show, and frees itself.
class TCleanUp : public QThread
{
    Q_OBJECT

public:
    static constexpr int KEEP_DAYS = 30;

    explicit TCleanUp(QObject *parent = nullptr);

    // Stores the inputs and starts the thread.
    void SetStartValues(TSoftware protokoll, const QString &automasterIni, const QDate &today);

    // Days since 30 December 1899, the day numbers stored in Date.
    static qint64 DayNumber(const QDate &date);
    // Called with each section found too old, before it is erased, while the
    // file is locked against writers.
    using TOldSectionHook = std::function<void(const QString &section)>;
    // Erases every section whose Date (missing or non-numeric: 0) is older
    // than today - 30; returns the number of sections erased.
    static int CleanUpAutomasterIni(
        const QString &automasterIni, const QDate &today, const TOldSectionHook &found = {});

signals:
    void CleanedUp(int erased);

protected:
    void run() override;

private:
    TSoftware FProtokoll = pFile;
    QString FIniFile;
    QDate FToday;
};
