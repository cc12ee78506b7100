#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QTcpSocket>

#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebEvents;
class TWebLogin;
class TWebOverview;
class TWebRecords;
class TWebSettings;
class TWebUsers;
class TWebUnits;
class TWebHealth;
class TWebBackup;
class TWebSerialPort;

// The routes of the web interface and the rules every request passes: a
// session for everything but the login page, its files and POST /api/session;
// the role the route needs; the CSRF token in X-CSRF-Token for every change
// (GET never changes anything). The answers themselves come from the
// classes behind it.
class TWebApi : public QObject
{
    Q_OBJECT

public:
    TWebApi(THub &hub, bool https, QObject *parent = nullptr);
    ~TWebApi() override;

    // Answers through reply, now or later; the live stream takes the socket
    // over instead.
    void Handle(const TWebRequest &request, QTcpSocket *socket, const TReplyFunction &reply);

    TWebSessions &Sessions() { return FSessions; }
    TWebLogin &Login() { return *FLogin; }
    TWebRecords &Records() { return *FRecords; }
    TWebEvents &Events() { return *FEvents; }

    using THandler = std::function<void(
        const TWebRequest &request, const TWebSession &session, QTcpSocket *socket, const TReplyFunction &reply)>;
    // Each feature class adds its routes here. A path ending in "/" takes
    // every longer path below it (an id: "/api/units/" answers
    // "/api/units/17"); the handler checks the rest.
    void Route(const QByteArray &method, const QString &path, TWebRole role, THandler handler);
    // What follows the route's prefix ("17" for "/api/units/17").
    static QString PathRest(const TWebRequest &request, const QString &prefix);

private:
    struct TRoute
    {
        QByteArray Method;
        QString Path;
        TWebRole Role;
        THandler Handler;

        bool Matches(const QString &path) const;
    };

    void AddRoutes();
    void PutSettings(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void GetAudit(const TWebRequest &request, const TReplyFunction &reply);
    void GetTexts(const TWebRequest &request, const TReplyFunction &reply);

    THub &FHub;
    TWebSessions FSessions;
    TWebLogin *FLogin = nullptr;
    TWebOverview *FOverview = nullptr;
    TWebEvents *FEvents = nullptr;
    TWebRecords *FRecords = nullptr;
    std::unique_ptr<TWebSettings> FSettings;
    TWebUsers *FUsers = nullptr;
    TWebUnits *FUnits = nullptr;
    TWebHealth *FHealth = nullptr;
    TWebBackup *FBackup = nullptr;
    TWebSerialPort *FSerialPort = nullptr;
    QList<TRoute> FRoutes;
};
