#pragma once

#include <QJsonObject>
#include <QObject>

#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebApi;

// The LAN unit registry as the window's unit tab shows it, and the deletion
// of a unit through the same engine call the tab's button makes (the file is
// written at once).
class TWebUnits : public QObject
{
    Q_OBJECT

public:
    explicit TWebUnits(THub &hub, QObject *parent = nullptr);

    void AddRoutes(TWebApi &api);
    QJsonObject Json() const;

private:
    void Remove(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);

    THub &FHub;
};
