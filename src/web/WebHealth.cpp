/*
 * Serves GET /api/health to viewers and POST /api/resend to managers. Get checks the "lines"
 * parameter and answers version, uptime and start time. For a manager or higher it adds the tail
 * of the log files and of error.ini. LogLines walks the log files from newest to older and puts
 * each older file's lines in front. LastLines reads one file backwards in blocks up to a byte
 * limit. Resend asks the hub to resend what is pending and audits the count.
 */
#include "WebHealth.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "AppContext.h"
#include "DataPaths.h"
#include "Hub.h"
#include "Logger.h"
#include "Version.h"
#include "WebApi.h"
#include "WebAudit.h"

namespace {

// The log starts a new file now and then; a few of the newest are enough.
constexpr int MAX_LOG_FILES = 5;
// The read size of each step of LastLines' backward scan.
constexpr qint64 BLOCK = 64 * 1024;

QJsonArray ToArray(const QStringList &lines)
{
    QJsonArray array;
    for (const QString &line : lines)
        array.append(line);
    return array;
}

} // namespace

TWebHealth::TWebHealth(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
}

void TWebHealth::AddRoutes(TWebApi &api)
{
    api.Route("GET", QStringLiteral("/api/health"), wrViewer,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Get(request, session, reply);
        });
    api.Route("POST", QStringLiteral("/api/resend"), wrManager,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            Resend(request, session, reply);
        });
}

QStringList TWebHealth::LastLines(const QString &fileName, int count, qint64 maxBytes)
{
    QFile file(fileName);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    qint64 start = size;
    QByteArray tail;
    // Blocks from the end until the tail holds count complete lines (one
    // more line break than lines, unless the file's start is reached).
    while (start > 0 && size - start < maxBytes && tail.count('\n') <= count) {
        // The block nearest the start may be shorter: with start at 10000 it reads bytes 0 to
        // 9999.
        const qint64 length = qMin(BLOCK, start);
        start -= length;
        if (!file.seek(start))
            return {};
        // The limit is checked before each block, so the last block read may carry the tail past
        // maxBytes by less than one BLOCK.
        tail.prepend(file.read(length));
    }
    if (tail.isEmpty())
        return {};
    // Without the final break, split gives no empty last piece, and the last element is the file's
    // last line.
    if (tail.endsWith('\n'))
        tail.chop(1);
    if (tail.endsWith('\r'))
        tail.chop(1);
    QList<QByteArray> lines = tail.split('\n');
    // The first piece is a cut line when the file's start was not reached.
    if (start > 0 && !lines.isEmpty())
        lines.removeFirst();
    QStringList result;
    // Keeps the last count pieces: with count 2, "A", "B", "C" gives "B", "C". A file with fewer
    // lines gives all of them.
    for (qsizetype i = qMax<qsizetype>(0, lines.size() - count); i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // Lines of a file with CRLF endings lose their '\r' here.
        if (line.endsWith('\r'))
            line.chop(1);
        result.append(QString::fromUtf8(line));
    }
    return result;
}

QStringList TWebHealth::LogLines(int count) const
{
    const QString folder = FHub.Context().Logger().Directory();
    if (folder.isEmpty())
        return {};
    // Named by their start time: the name's order is the time's.
    const QStringList files =
        QDir(folder).entryList({ QStringLiteral("*_log.txt") }, QDir::Files, QDir::Name | QDir::Reversed);
    QStringList lines;
    // Asks each older file only for the lines still missing: with count 100, the newest gives 40,
    // and the next is asked for 60, which go in front. At most MAX_LOG_FILES files are read.
    for (int i = 0; i < files.size() && i < MAX_LOG_FILES && lines.size() < count; ++i)
        lines = LastLines(QDir(folder).filePath(files.at(i)), count - static_cast<int>(lines.size())) + lines;
    return lines;
}

void TWebHealth::Get(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    int count = DEFAULT_LINES;
    if (request.Query.hasQueryItem(QStringLiteral("lines"))) {
        bool ok = false;
        // Text such as "abc" fails toInt and is refused like 0 or 1001.
        count = request.Query.queryItemValue(QStringLiteral("lines")).toInt(&ok);
        if (!ok || count < 1 || count > MAX_LINES) {
            reply(TWebReply::Error(400, QStringLiteral("lines must be a number from 1 to %1").arg(MAX_LINES)));
            return;
        }
    }
    // Whole seconds; "since" is now minus that, so an uptime of 3600 gives one hour before now, in
    // UTC.
    const qint64 uptime = FHub.UptimeMs() / 1000;
    QJsonObject answer { { QStringLiteral("version"), QString::fromLatin1(TARVEX_RELEASE_TEXT) },
        { QStringLiteral("uptimeSeconds"), uptime },
        { QStringLiteral("since"), QDateTime::currentDateTimeUtc().addSecs(-uptime).toString(Qt::ISODate) } };
    // The log and error.ini tell the workshop's internals: not for a viewer.
    if (session.Role >= wrManager) {
        answer.insert(QStringLiteral("log"), ToArray(LogLines(count)));
        answer.insert(QStringLiteral("errors"), ToArray(LastLines(FHub.Context().Paths().ErrorIniFile(), count)));
    }
    reply(TWebReply::Json(QJsonDocument(answer)));
}

void TWebHealth::Resend(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    // The hub's count goes both into the audit row as its new value and into the answer.
    const int count = FHub.ResendPending();
    WriteWebAudit(
        FHub, session.User, request.Peer, QStringLiteral("resend pending"), QString(), QString::number(count));
    reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("count"), count } })));
}
