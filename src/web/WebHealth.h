#pragma once

#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebApi;

// How the program is: version and running time for everybody; for a manager
// and up the last lines of the log and of error.ini, and "Resend pending"
// (everything of the connected system that may be sent again).
class TWebHealth : public QObject
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_LINES = 100;
    static constexpr int MAX_LINES = 1000;
    // At most this much of a file's end is read for its last lines.
    static constexpr qint64 MAX_TAIL_BYTES = 1024 * 1024;

    explicit TWebHealth(THub &hub, QObject *parent = nullptr);

    void AddRoutes(TWebApi &api);

    // The last count lines of the file, read backwards from its end in blocks
    // (a log of many megabytes is never loaded whole); empty when it cannot
    // be read.
    static QStringList LastLines(const QString &fileName, int count, qint64 maxBytes = MAX_TAIL_BYTES);

private:
    void Get(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void Resend(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    // The newest log files first, as many as the lines need.
    QStringList LogLines(int count) const;

    THub &FHub;
};
