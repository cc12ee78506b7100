/*
 * Links the browser to the hub's database backup. The constructor relays the backup's progress,
 * info and end signals as "backup" events, and AddRoutes offers POST /api/backup to
 * administrators. Start checks three things in order: that no backup or restore runs, that the
 * backup folder exists, and that no file of the same second exists. It then starts the backup,
 * writes an audit row and answers 202 with the file's path. Each refusal answers 409 with its own
 * text.
 */
#include "WebBackup.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "DatabaseBackup.h"
#include "Hub.h"
#include "SettingsFacade.h"
#include "WebApi.h"
#include "WebAudit.h"
#include "WebEvents.h"

namespace {

QByteArray EventData(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

TWebBackup::TWebBackup(THub &hub, TWebEvents &events, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FEvents(events)
{
    TDatabaseBackup &backup = hub.Backup();
    // Each signal becomes one compact JSON event, published with wrManager so that no viewer's
    // stream receives it.
    connect(&backup, &TDatabaseBackup::BackupProgress, this, [this](const QString &text) {
        FEvents.Publish("backup",
            EventData({ { QStringLiteral("state"), QStringLiteral("progress") }, { QStringLiteral("text"), text } }),
            wrManager);
    });
    // The end carries the signal's flag as "ok" beside the state "done", so a page can tell
    // success from failure.
    connect(&backup, &TDatabaseBackup::BackupFinished, this, [this](bool ok) {
        FEvents.Publish("backup",
            EventData({ { QStringLiteral("state"), QStringLiteral("done") }, { QStringLiteral("ok"), ok } }),
            wrManager);
    });
    connect(&backup, &TDatabaseBackup::BackupInfo, this, [this](const QString &text) {
        FEvents.Publish("backup",
            EventData({ { QStringLiteral("state"), QStringLiteral("info") }, { QStringLiteral("text"), text } }),
            wrManager);
    });
}

void TWebBackup::AddRoutes(TWebApi &api)
{
    api.Route("POST", QStringLiteral("/api/backup"), wrAdministrator,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Start(request, session, reply);
        });
}

void TWebBackup::Start(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    TDatabaseBackup &backup = FHub.Backup();
    if (backup.Busy()) {
        reply(TWebReply::Error(409, QStringLiteral("a backup or restore is running")));
        return;
    }
    const QString folder = FHub.Settings().BackupFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        reply(TWebReply::Error(409, QStringLiteral("no backup folder is set, or it does not exist")));
        return;
    }
    // Named to the second: a browser has no dialog to ask about overwriting.
    const QString file = folder + QStringLiteral("backup-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".bk");
    if (QFileInfo::exists(file)) {
        reply(TWebReply::Error(409, QStringLiteral("a backup of this second exists already")));
        return;
    }
    // A true result means only that the backup was started; its end arrives later through
    // BackupFinished and its event.
    if (!backup.DatabaseBackup(file, true)) {
        reply(TWebReply::Error(409, QStringLiteral("the backup could not be started")));
        return;
    }
    WriteWebAudit(FHub, session.User, request.Peer, QStringLiteral("backup"), QString(), file);
    // 202 answers before the work is done; the page learns the outcome from the "backup" events.
    reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("file"), file } }), 202));
}
