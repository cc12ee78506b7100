#pragma once

#include <QJsonObject>
#include <QObject>

#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebApi;

// The controllers' serial port as the window's connection tab offers it: the
// machine's ports and the baud rates, the stored choice and whether the port
// is open; connect (stored and kept open as the tab's button does) and
// disconnect. A port must be one the machine lists.
class TWebSerialPort : public QObject
{
    Q_OBJECT

public:
    explicit TWebSerialPort(THub &hub, QObject *parent = nullptr);

    void AddRoutes(TWebApi &api);
    QJsonObject Json() const;

signals:
    // The port opened or closed.
    void Changed();

private:
    void Connect(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void Disconnect(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    QString StateText() const;

    THub &FHub;
};
