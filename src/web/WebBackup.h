#pragma once

#include <QObject>

#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebApi;
class TWebEvents;

// "Back up now" from a browser: the hub's backup writes the whole database
// into a file of the backup folder on its worker thread, as the window's
// button does; its progress and its end reach every open page as "backup"
// events. One at a time: a second start while one runs is refused (409).
class TWebBackup : public QObject
{
    Q_OBJECT

public:
    TWebBackup(THub &hub, TWebEvents &events, QObject *parent = nullptr);

    void AddRoutes(TWebApi &api);

private:
    void Start(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);

    THub &FHub;
    TWebEvents &FEvents;
};
