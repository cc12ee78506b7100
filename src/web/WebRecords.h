#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "RecordQuery.h"
#include "WebHttp.h"

class QTcpSocket;
class THub;
class TWebApi;

// The stored dispensings for the web interface: a page of them as JSON, and
// all of a filter as the window's CSV export writes them, streamed. Every
// read runs on the reports worker; a download reads one chunk at a time and
// asks for the next only once the socket has taken the last one, so the
// event loop only passes chunks on and memory stays bounded whatever the
// number of records. Changed() tells (coalesced) that records were stored or
// their delivery state changed.
class TWebRecords : public QObject
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_LIMIT = 50;
    static constexpr int MAX_LIMIT = 500;
    static constexpr int CHUNK_ROWS = 2000;
    // The next chunk is read once fewer bytes than this wait in the socket.
    static constexpr qint64 LOW_WATER = 256 * 1024;
    static constexpr std::chrono::milliseconds COALESCE { 500 };

    explicit TWebRecords(THub &hub, QObject *parent = nullptr);

    // GET /api/records (JSON, or the download with format=csv),
    // GET /api/records.csv; a change of the records goes out on the live
    // stream as the event "records".
    void AddRoutes(TWebApi &api);

    // What a request asks for, or why it cannot be answered (400).
    struct TParsed
    {
        TRecordFilter Filter;
        std::optional<TRecordCursor> After;
        int Limit = DEFAULT_LIMIT;
        bool Headline = true;
        QString Language = QStringLiteral("english"); // of the headline
        QString Error;
    };
    TParsed Parse(const TWebRequest &request, bool csv) const;

    // GET /api/records
    void List(const TWebRequest &request, const TReplyFunction &reply);
    // GET /api/records.csv: takes the socket over unless the request is bad.
    void Csv(const TWebRequest &request, QTcpSocket *socket, const TReplyFunction &reply);

    // The states the connected system's records can be in, by their names.
    QStringList StateNames() const;
    // For the tests: records written by downloads so far, downloads running.
    qint64 RowsStreamed() const { return FRowsStreamed; }
    int Streams() const { return FStreams; }

signals:
    void Changed();
    // A download waits for its client to take what was written.
    void StreamWaiting();

private:
    friend class TWebRecordStream;

    THub &FHub;
    QTimer FCoalesce;
    qint64 FRowsStreamed = 0;
    int FStreams = 0;
};
