/*
 * Turns the hub's settings into the JSON the web interface reads and applies a browser's JSON
 * change to them. Apply works in two passes: the first checks every key and value and returns 400
 * on the first fault, so a bad value stores nothing; the second stores through the hub's settings
 * setters one value at a time, in a fixed order beginning with the connected system. A local
 * record lambda turns each store into the result: a failure becomes 500, an unchanged value is
 * skipped, and a real change is named in Changed and written as an audit row with user and
 * address. The web-service password is never sent out, only whether one is set.
 */
#include "WebSettings.h"

#include <climits>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>

#include "AppContext.h"
#include "DataPaths.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "Hub.h"
#include "LanguageText.h"
#include "OrderList.h"
#include "SettingsFacade.h"
#include "WebAuditTable.h"

namespace {

// These names are both the keys Json writes and the keys Apply accepts; WEB_SERVICE also prefixes
// the audit names of its fields, as in "webService.url".
const QString RELEASE_MODE = QStringLiteral("releaseMode");
const QString TRANSFER = QStringLiteral("transfer");
const QString DELETE_AFTER = QStringLiteral("deleteAfterDispensing");
const QString TVX1000 = QStringLiteral("tvx1000");
const QString DAILY_RESTART = QStringLiteral("dailyRestart");
const QString SOFTWARE = QStringLiteral("software");
const QString CONFIRM = QStringLiteral("confirmSwitch");
const QString WEB_SERVICE = QStringLiteral("webService");
const QString IMPORT_FOLDER = QStringLiteral("importFolder");
const QString UDP_ACTIVE = QStringLiteral("udpActive");
const QString UDP_PORT = QStringLiteral("udpPort");
const QString BACKUP_FOLDER = QStringLiteral("backupFolder");
// The window's edits take no more.
constexpr int URL_MAX = 250;
constexpr int FIELD_MAX = 100;
constexpr int FOLDER_MAX = 1000;
// The question a switch of systems asks while orders are listed.
constexpr int MESSAGE_SWITCH_WITH_ORDERS = 110;

// Ties a JSON key to a text member of TXmlConnection and its length limit, so reading the change,
// writing the JSON and comparing the access data all walk one table instead of naming each field.
struct TWebServiceField
{
    const char *Key;
    QString TXmlConnection::*Member;
    int Max;
};
const TWebServiceField WEB_SERVICE_FIELDS[] = {
    { "url", &TXmlConnection::Url, URL_MAX },
    { "username", &TXmlConnection::Username, FIELD_MAX },
    { "subSystemName", &TXmlConnection::SubSystemName, FIELD_MAX },
    { "apiService", &TXmlConnection::APIservice, FIELD_MAX },
};

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        // Other_Control covers characters such as tab and line feed; callers trim first, so this
        // refuses them inside the text.
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The change of the access data, checked; an error text when it is none.
QString ReadWebService(const QJsonValue &value, const TXmlConnection &current, TXmlConnection *connection)
{
    if (!value.isObject())
        return QStringLiteral("webService must be an object");
    const QJsonObject object = value.toObject();
    *connection = current;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString &key = it.key();
        const TWebServiceField *field = nullptr;
        for (const TWebServiceField &candidate : WEB_SERVICE_FIELDS) {
            if (key == QLatin1String(candidate.Key))
                field = &candidate;
        }
        const bool password = key == QLatin1String("password");
        if (field == nullptr && !password)
            return QStringLiteral("unknown field of webService: %1").arg(key.left(50));
        if (!it->isString())
            return QStringLiteral("webService.%1 must be a text").arg(key);
        const QString text = it->toString().trimmed();
        // The password has no table entry and takes the ordinary field limit of 100 characters.
        const int max = password ? FIELD_MAX : field->Max;
        if (text.size() > max || HasControlCharacter(text))
            return QStringLiteral("webService.%1 must be at most %2 printable characters").arg(key).arg(max);
        if (password) {
            // Empty keeps the stored password: a page never has it to send back.
            if (!text.isEmpty())
                connection->Password = text;
        } else {
            connection->*(field->Member) = text;
        }
    }
    if (!connection->Url.isEmpty()) {
        const QUrl url(connection->Url, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
            || url.host().isEmpty())
            return QStringLiteral("webService.url must be an http or https address");
    }
    return {};
}

QJsonObject WebServiceJson(const TXmlConnection &connection)
{
    QJsonObject object;
    for (const TWebServiceField &field : WEB_SERVICE_FIELDS)
        object.insert(QLatin1String(field.Key), connection.*(field.Member));
    // The password goes out as an object with a single "set" flag, never as its text.
    object.insert(
        QStringLiteral("password"), QJsonObject { { QStringLiteral("set"), !connection.Password.isEmpty() } });
    return object;
}

std::optional<int> WholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The round trip through qint64 refuses fractions: 8080.0 passes, while 8080.5 comes back
    // different and gives nullopt. The clamp keeps large whole numbers inside int so that the
    // callers' range checks reject them.
    if (number != static_cast<double>(static_cast<qint64>(number)))
        return std::nullopt;
    return static_cast<int>(qBound<qint64>(qint64(INT_MIN), static_cast<qint64>(number), qint64(INT_MAX)));
}

// A folder the browser names: a path on this machine that exists.
QString ReadFolder(const QJsonValue &value, const QString &key, QString *folder)
{
    if (!value.isString())
        return QStringLiteral("%1 must be a text").arg(key);
    *folder = value.toString().trimmed();
    // Trimmed before the checks, so " /data " names /data; the folder must exist on this machine
    // when the change arrives.
    if (folder->isEmpty() || folder->size() > FOLDER_MAX || HasControlCharacter(*folder) || !QFileInfo(*folder).isDir())
        return QStringLiteral("%1 must name an existing folder").arg(key);
    return {};
}

QString ReleaseModeText(TReleaseMode mode)
{
    // rmCheck and any value outside the switch fall through to "check".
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
    // Reverses ReleaseModeText by trying each of the three modes, so text and mode cannot drift
    // apart; any other text, including another case, gives nullopt.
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
    QJsonArray systems;
    // Each system is listed with its index as id, the same number Apply accepts for software, from
    // 0 to SOFTWARE_COUNT - 1.
    for (int i = 0; i < SOFTWARE_COUNT; ++i) {
        systems.append(QJsonObject {
            { QStringLiteral("id"), i }, { QStringLiteral("name"), SoftwareCaption(static_cast<TSoftware>(i)) } });
    }
    // Beside the settings, backupRunning tells whether the hub's backup is busy right now.
    return QJsonObject { { RELEASE_MODE, ReleaseModeText(settings.ReleaseMode()) }, { TRANSFER, settings.TransferJa() },
        { DELETE_AFTER, settings.DeleteAfterDispensing() }, { TVX1000, settings.Tarvex1000() },
        { DAILY_RESTART, settings.AutoRestart() }, { SOFTWARE, static_cast<int>(settings.Software()) },
        { QStringLiteral("systems"), systems }, { WEB_SERVICE, WebServiceJson(settings.WebServiceConnection()) },
        { IMPORT_FOLDER, settings.ImportFolder() }, { UDP_ACTIVE, settings.UdpActive() },
        { UDP_PORT, settings.UdpPort() }, { BACKUP_FOLDER, settings.BackupFolder() },
        { QStringLiteral("backupRunning"), FHub.Backup().Busy() } };
}

TWebSettings::TResult TWebSettings::Apply(const QJsonObject &change, const QString &user, const QHostAddress &address)
{
    TResult result;
    // An empty object is refused rather than answered as a change of nothing.
    if (change.isEmpty())
        return { 400, QStringLiteral("no setting given"), {} };
    // Everything is checked before the first value is stored.
    std::optional<TReleaseMode> mode;
    std::optional<TSoftware> software;
    std::optional<TXmlConnection> connection;
    std::optional<int> udpPort;
    QString importFolder;
    QString backupFolder;
    TSettingsFacade &settings = FHub.Settings();
    // First pass: each key is checked and its parsed value kept; plain booleans are only checked
    // here and read again from change in the second pass.
    for (auto it = change.begin(); it != change.end(); ++it) {
        const QString &key = it.key();
        QString error;
        if (key == SOFTWARE) {
            const std::optional<int> number = WholeNumber(*it);
            if (!number || *number < 0 || *number >= SOFTWARE_COUNT)
                return { 400, QStringLiteral("software must be a number from 0 to %1").arg(SOFTWARE_COUNT - 1), {} };
            software = static_cast<TSoftware>(*number);
        } else if (key == CONFIRM) {
            if (!it->isBool())
                return { 400, QStringLiteral("%1 must be true or false").arg(key), {} };
        } else if (key == WEB_SERVICE) {
            TXmlConnection entered;
            error = ReadWebService(*it, settings.WebServiceConnection(), &entered);
            // Holds the whole access data, the stored values with the change laid over them; it is
            // kept even when error is set, since that error ends the request just below.
            connection = entered;
        } else if (key == IMPORT_FOLDER) {
            error = ReadFolder(*it, key, &importFolder);
        } else if (key == BACKUP_FOLDER) {
            error = ReadFolder(*it, key, &backupFolder);
        } else if (key == UDP_PORT) {
            udpPort = WholeNumber(*it);
            if (!udpPort || *udpPort < 1 || *udpPort > 65535)
                return { 400, QStringLiteral("udpPort must be a number from 1 to 65535"), {} };
        } else if (key == UDP_ACTIVE) {
            if (!it->isBool())
                return { 400, QStringLiteral("%1 must be true or false").arg(key), {} };
        } else if (key == RELEASE_MODE) {
            mode = it->isString() ? ReleaseModeFromText(it->toString()) : std::nullopt;
            if (!mode)
                return { 400, QStringLiteral("releaseMode must be \"check\", \"allowAll\" or \"refuseAll\""), {} };
        } else if (key == TRANSFER || key == DELETE_AFTER || key == TVX1000 || key == DAILY_RESTART) {
            if (!it->isBool())
                return { 400, QStringLiteral("%1 must be true or false").arg(key), {} };
        } else {
            return { 400, QStringLiteral("unknown setting: %1").arg(key.left(50)), {} };
        }
        if (!error.isEmpty())
            return { 400, error, {} };
    }
    // Switching systems clears the listed orders: the browser asks its user
    // first and sends the answer along.
    const bool switching = software && *software != settings.Software();
    // Example: orders are listed, software names another system and confirmSwitch is missing or
    // false; the answer is 409 carrying the MESSAGE_SWITCH_WITH_ORDERS text from the user's speech
    // files, or the English fallback, and nothing is stored.
    if (switching && FHub.Orders().Count() > 0 && !change.value(CONFIRM).toBool()) {
        const QString question = LanguageMessage(FHub.Context().Paths().DirUserSpeechFiles, LanguageFileName(1),
            MESSAGE_SWITCH_WITH_ORDERS, QStringLiteral("There are orders in the list."));
        return { 409, question, {} };
    }

    TWebAuditTable audit(FHub.DataModule().Database());
    // For every stored value: a failed store sets 500 and its error, a later failure replacing an
    // earlier one, and the remaining values are still stored; an unchanged value leaves no trace;
    // a changed one is listed in Changed and audited with the time in UTC. An audit row that
    // cannot be written also gives 500, though the value is already stored.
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
    // The system first: it may change what the values below mean.
    if (switching) {
        const QString old = SoftwareCaption(settings.Software());
        // The callback answers yes every time, since the browser's confirmation was settled above;
        // only srChanged counts as stored.
        const TSoftwareSelection::TRequestResult done = settings.SetSoftware(*software, [] { return true; });
        record(SOFTWARE, old, SoftwareCaption(*software), done == TSoftwareSelection::srChanged);
    }
    if (connection) {
        const TXmlConnection old = settings.WebServiceConnection();
        bool same = true;
        for (const TWebServiceField &field : WEB_SERVICE_FIELDS)
            same = same && old.*(field.Member) == (*connection).*(field.Member);
        const bool passwordChanged = old.Password != connection->Password;
        // When nothing differs the store is skipped and counts as done.
        const bool stored = (same && !passwordChanged) || settings.StoreWebServiceConnection(*connection);
        for (const TWebServiceField &field : WEB_SERVICE_FIELDS) {
            // record is called for all four fields but writes a row only for those whose text
            // changed.
            record(WEB_SERVICE + QLatin1Char('.') + QLatin1String(field.Key), old.*(field.Member),
                (*connection).*(field.Member), stored);
        }
        // Never the password itself: that it changed, and nothing more.
        if (passwordChanged) {
            record(WEB_SERVICE + QStringLiteral(".password"),
                old.Password.isEmpty() ? QStringLiteral("(not set)") : QStringLiteral("(set)"),
                QStringLiteral("(changed)"), stored);
        }
    }
    if (!importFolder.isEmpty()) {
        // The same folder again is no change: the import is not started anew.
        const QString old = settings.ImportFolder();
        // cleanPath makes "/data/import/" and "/data/import" equal, so a trailing slash is no
        // change.
        const bool same = QDir::cleanPath(old) == QDir::cleanPath(importFolder);
        const bool stored = same || settings.SetImportFolder(importFolder);
        // After a store the value is read back from the settings, so the audit shows what they
        // hold rather than what was sent.
        record(IMPORT_FOLDER, old, same || stored ? settings.ImportFolder() : importFolder, stored);
    }
    if (!backupFolder.isEmpty()) {
        const QString old = settings.BackupFolder();
        const bool same = QDir::cleanPath(old) == QDir::cleanPath(backupFolder);
        const bool stored = same || settings.SetBackupFolder(backupFolder);
        record(BACKUP_FOLDER, old, same || stored ? settings.BackupFolder() : backupFolder, stored);
    }
    if (udpPort) {
        const int old = settings.UdpPort();
        // The same pattern holds for the values below: the setter runs only when the value
        // differs, and an equal value counts as stored.
        record(UDP_PORT, QString::number(old), QString::number(*udpPort),
            old == *udpPort || settings.SetUdpPort(*udpPort));
    }
    if (change.contains(UDP_ACTIVE)) {
        const bool old = settings.UdpActive();
        const bool on = change.value(UDP_ACTIVE).toBool();
        record(UDP_ACTIVE, FlagText(old), FlagText(on), old == on || settings.SetUdpActive(on));
    }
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
        // The setter's return is not used; the store counts as done when the setting reads back as
        // the wanted value.
        if (old != on)
            settings.SetAutoRestart(on);
        record(DAILY_RESTART, FlagText(old), FlagText(on), settings.AutoRestart() == on);
    }
    return result;
}
