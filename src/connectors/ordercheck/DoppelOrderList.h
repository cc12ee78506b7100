#pragma once

#include <functional>

#include <QObject>
#include <QStringList>
#include <QTimer>

// Drops a repeated release question for the same order: a mechanic who keys
// the order in again while the DMS is still being asked must not start a
// second check. Keys are cleaned order + "@" + suffix (quality and unit). The
// list is emptied 10 s after the last check, and an order's keys are removed
// once its dispensing is booked.
class TDoppelOrderList : public QObject
{
    Q_OBJECT

public:
    static constexpr int CLEAR_INTERVAL_MS = 10000;

    explicit TDoppelOrderList(QObject *parent = nullptr);

    void SetLog(std::function<void(const QString &)> log) { FLog = std::move(log); }
    // The word that starts the log line of a dropped check.
    void SetSkipText(const QString &text) { FSkipText = text; }

    // Leading "0" and then leading "_" removed, each while more than one
    // character is left (blanks around the number are trimmed first).
    static QString CleanOrder(const QString &order);
    static QString Key(const QString &order, const QString &suffix);

    // True when the same order with the same suffix is already being checked;
    // otherwise the key is added. Either way the clear timer restarts.
    bool CheckDoppelOrder(const QString &order, const QString &suffix);
    void DeleteDoppelOrder(const QString &order, const QString &suffix);
    // Removes every key of the order, whatever its suffix.
    void DeleteOrder(const QString &order);
    void ClearDoppelOrder();

    const QStringList &Entries() const { return FList; }
    const QTimer &TimerDoppelterOrder() const { return FTimer; }

private:
    void Log(const QString &text) const;

    QStringList FList;
    QTimer FTimer;
    QString FSkipText = QStringLiteral("Skip DoppelOrder:");
    std::function<void(const QString &)> FLog;
};
