#pragma once

#include <memory>

#include <QSqlDatabase>
#include <QString>

#include "HubRig.h"
#include "IniFile.h"
#include "WebServer.h"
#include "WebUserTable.h"

// The web interface as a workshop turns it on for a composed hub: [WEB] on
// 127.0.0.1 and a free port in the folder's INI file, users in its database,
// and the server started once the hub is ready, as both programs start it.
namespace WebRig {

inline bool Enable(const THubRig &rig)
{
    const TIniFile ini = rig.Ini();
    return ini.WriteString(QStringLiteral("WEB"), QStringLiteral("Enabled"), QStringLiteral("1"))
        && ini.WriteString(QStringLiteral("WEB"), QStringLiteral("Address"), QStringLiteral("127.0.0.1"))
        && ini.WriteString(QStringLiteral("WEB"), QStringLiteral("Port"), QStringLiteral("0"));
}

// Before the hub opens the database.
inline bool AddUser(THubRig &rig, const QString &name, TWebRole role, const QString &password)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("web-users"));
        db.setDatabaseName(rig.Folder().DatabaseFile());
        QString error;
        ok = db.open() && TWebUserTable(db).StoreUser(name, role, password, &error);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("web-users"));
    return ok;
}

inline std::unique_ptr<TWebServer> ServeWhenReady(THub &hub)
{
    auto web = std::make_unique<TWebServer>(hub);
    QObject::connect(&hub, &THub::Ready, web.get(), &TWebServer::Start);
    return web;
}

} // namespace WebRig
