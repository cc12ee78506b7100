/*
 * Remembers the keys of orders whose release check is running, so a repeated question can be
 * dropped. CheckDoppelOrder either reports a duplicate or adds the key. The delete calls remove
 * keys, and a single-shot timer that each check restarts clears the whole list after a quiet
 * interval. Log lines go through an optional callback.
 */
#include "DoppelOrderList.h"

namespace {

void RemoveLeading(QChar c, QString &text)
{
    // The size check keeps at least one character: "000" becomes "0" and "___" becomes "_".
    while (text.size() > 1 && text.front() == c)
        text.remove(0, 1);
}

} // namespace

TDoppelOrderList::TDoppelOrderList(QObject *parent)
    : QObject(parent)
{
    FTimer.setInterval(CLEAR_INTERVAL_MS);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TDoppelOrderList::ClearDoppelOrder);
}

QString TDoppelOrderList::CleanOrder(const QString &order)
{
    // Trace: " 00_12 " is trimmed to "00_12", loses its zeros to "_12", then loses the underscore
    // to "12".
    QString text = order.trimmed();
    RemoveLeading(QLatin1Char('0'), text);
    RemoveLeading(QLatin1Char('_'), text);
    return text;
}

QString TDoppelOrderList::Key(const QString &order, const QString &suffix)
{
    return CleanOrder(order) + QLatin1Char('@') + suffix;
}

bool TDoppelOrderList::CheckDoppelOrder(const QString &order, const QString &suffix)
{
    const QString key = Key(order, suffix);
    // The timer restarts on every check, duplicate or not, so the list is cleared 10 s after the
    // last question, not the first.
    FTimer.start();
    // Whole keys are compared: a different order whose number merely ends
    // like one in the list (23 against 123) must still be checked.
    if (FList.contains(key)) {
        Log(FSkipText + CleanOrder(order));
        return true;
    }
    FList.append(key);
    Log(QStringLiteral("Add DoppelOrder:") + CleanOrder(order));
    return false;
}

void TDoppelOrderList::DeleteDoppelOrder(const QString &order, const QString &suffix)
{
    const QString key = Key(order, suffix);
    // removeOne is repeated, so all copies of the key go, with one log line each.
    while (FList.removeOne(key))
        Log(QStringLiteral("Delete DoppelOrder:") + CleanOrder(order));
}

void TDoppelOrderList::DeleteOrder(const QString &order)
{
    const QString prefix = CleanOrder(order) + QLatin1Char('@');
    // Walking backwards keeps removeAt from shifting entries not yet visited. The '@' in the
    // prefix stops "12" from matching "123@...".
    for (qsizetype i = FList.size() - 1; i >= 0; --i) {
        if (FList.at(i).startsWith(prefix)) {
            FList.removeAt(i);
            Log(QStringLiteral("Delete DoppelOrder:") + CleanOrder(order));
        }
    }
}

void TDoppelOrderList::ClearDoppelOrder()
{
    // Stopped explicitly because this may also be called directly while the timer is still
    // running.
    FTimer.stop();
    Log(QStringLiteral("Clear DoppelOrder=") + FList.join(QLatin1Char('\n')));
    FList.clear();
}

void TDoppelOrderList::Log(const QString &text) const
{
    // Without a callback, logging does nothing.
    if (FLog)
        FLog(text);
}
