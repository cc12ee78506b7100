#include "WebSettings.h"

#include <QJsonValue>

#include "Database.h"
#include "Hub.h"
#include "SettingsFacade.h"
#include "WebAuditTable.h"

namespace {

const QString RELEASE_MODE = QStringLiteral("releaseMode");
const QString TRANSFER = QStringLiteral("transfer");
const QString DELETE_AFTER = QStringLiteral("deleteAfterDispensing");
const QString TVX1000 = QStringLiteral("tvx1000");
const QString DAILY_RESTART = QStringLiteral("dailyRestart");

QString ReleaseModeText(TReleaseMode mode)
{
    switch (mode) {
    case rmAllowAll:
        return QStringLiteral("allowAll");
    case rmRefuseAll:
        return QStringLiteral("refuseAll");
    case rmCheck:
        break;
    }
    return QStringLiteral("check");
}

std::optional<TReleaseMode> ReleaseModeFromText(const QString &text)
{
    for (TReleaseMode mode : { rmCheck, rmAllowAll, rmRefuseAll }) {
        if (ReleaseModeText(mode) == text)
            return mode;
    }
    return std::nullopt;
}

QString FlagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

TWebSettings::TWebSettings(THub &hub)
    : FHub(hub)
{
}

QJsonObject TWebSettings::Json() const
{
    const TSettingsFacade &settings = FHub.Settings();
    return QJsonObject { { RELEASE_MODE, ReleaseModeText(settings.ReleaseMode()) }, { TRANSFER, settings.TransferJa() },
        { DELETE_AFTER, settings.DeleteAfterDispensing() }, { TVX1000, settings.Tarvex1000() },
        { DAILY_RESTART, settings.AutoRestart() } };
}

TWebSettings::TResult TWebSettings::Apply(const QJsonObject &change, const QString &user, const QHostAddress &address)
{
    TResult result;
    if (change.isEmpty())
        return { 400, QStringLiteral("no setting given"), {} };
    // Everything is checked before the first value is stored.
    std::optional<TReleaseMode> mode;
    for (auto it = change.begin(); it != change.end(); ++it) {
        const QString &key = it.key();
        if (key == RELEASE_MODE) {
            mode = it->isString() ? ReleaseModeFromText(it->toString()) : std::nullopt;
            if (!mode)
                return { 400, QStringLiteral("releaseMode must be \"check\", \"allowAll\" or \"refuseAll\""), {} };
        } else if (key == TRANSFER || key == DELETE_AFTER || key == TVX1000 || key == DAILY_RESTART) {
            if (!it->isBool())
                return { 400, QStringLiteral("%1 must be true or false").arg(key), {} };
        } else {
            return { 400, QStringLiteral("unknown setting: %1").arg(key.left(50)), {} };
        }
    }

    TSettingsFacade &settings = FHub.Settings();
    TWebAuditTable audit(FHub.DataModule().Database());
    const auto record = [&](const QString &what, const QString &oldValue, const QString &newValue, bool stored) {
        if (!stored) {
            result.Status = 500;
            result.Error = QStringLiteral("%1 could not be stored").arg(what);
            return;
        }
        if (oldValue == newValue)
            return;
        result.Changed.append(what);
        TWebAuditEntry entry;
        entry.Time = QDateTime::currentDateTimeUtc();
        entry.User = user;
        entry.Address = address.toString();
        entry.What = what;
        entry.OldValue = oldValue;
        entry.NewValue = newValue;
        QString error;
        if (!audit.Write(entry, &error)) {
            result.Status = 500;
            result.Error = QStringLiteral("audit row could not be written: %1").arg(error);
        }
    };
    if (mode) {
        const QString old = ReleaseModeText(settings.ReleaseMode());
        record(
            RELEASE_MODE, old, ReleaseModeText(*mode), old == ReleaseModeText(*mode) || settings.SetReleaseMode(*mode));
    }
    if (change.contains(TRANSFER)) {
        const bool old = settings.TransferJa();
        const bool on = change.value(TRANSFER).toBool();
        record(TRANSFER, FlagText(old), FlagText(on), old == on || settings.SetTransfer(on));
    }
    if (change.contains(DELETE_AFTER)) {
        const bool old = settings.DeleteAfterDispensing();
        const bool on = change.value(DELETE_AFTER).toBool();
        record(DELETE_AFTER, FlagText(old), FlagText(on), old == on || settings.SetDeleteAfterDispensing(on));
    }
    if (change.contains(TVX1000)) {
        const bool old = settings.Tarvex1000();
        const bool on = change.value(TVX1000).toBool();
        record(TVX1000, FlagText(old), FlagText(on), old == on || settings.SetTarvex1000(on));
    }
    if (change.contains(DAILY_RESTART)) {
        const bool old = settings.AutoRestart();
        const bool on = change.value(DAILY_RESTART).toBool();
        if (old != on)
            settings.SetAutoRestart(on);
        record(DAILY_RESTART, FlagText(old), FlagText(on), settings.AutoRestart() == on);
    }
    return result;
}
