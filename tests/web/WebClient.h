#pragma once

#include <memory>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>

// One browser: its own cookie jar, the CSRF token of its session, and
// requests that wait for their answer (bounded).
class TWebClient
{
public:
    // Status stays 0 when no answer arrived in time, and Json stays an empty object when the body
    // is not a JSON object.
    struct TAnswer
    {
        int Status = 0;
        QByteArray Body;
        QJsonObject Json;
        QList<QNetworkReply::RawHeaderPair> Headers;
        // Header names match regardless of case; the first match wins, and an empty QByteArray
        // means the header is absent.
        QByteArray Header(const QByteArray &name) const
        {
            for (const auto &[key, value] : Headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
    };

    explicit TWebClient(quint16 port)
        : FBase(QStringLiteral("http://127.0.0.1:%1").arg(port))
    {
        // A redirect is not followed, so a 3xx status and its headers reach the test as they were
        // sent.
        FManager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    TAnswer Send(const QByteArray &method, const QString &path, const QByteArray &body = {},
        const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(QUrl(FBase + path));
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(FManager.sendCustomRequest(request, method, body));
        // The spy exists before the finished check: a reply that is already finished skips the
        // wait, because its signal may have fired before the spy was there.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        TAnswer answer;
        // After 15 seconds without an answer the empty TAnswer comes back with Status 0.
        if (!reply->isFinished() && !finished.wait(15000))
            return answer;
        answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.Body = reply->readAll();
        answer.Json = QJsonDocument::fromJson(answer.Body).object();
        answer.Headers = reply->rawHeaderPairs();
        return answer;
    }
    // A change with this session's token.
    TAnswer Change(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return Send(method, path, body, { { "X-CSRF-Token", FCsrf } });
    }
    TAnswer Login(const QString &user, const QString &password)
    {
        const TAnswer answer = Send("POST", QStringLiteral("/api/session"),
            QJsonDocument(QJsonObject { { QStringLiteral("user"), user }, { QStringLiteral("password"), password } })
                .toJson());
        // A refused login leaves the previous token in place.
        if (answer.Status == 200)
            FCsrf = answer.Json.value(QStringLiteral("csrf")).toString().toLatin1();
        return answer;
    }
    const QByteArray &Csrf() const { return FCsrf; }
    QNetworkAccessManager &Manager() { return FManager; }
    QString Url(const QString &path) const { return FBase + path; }

private:
    QString FBase;
    QNetworkAccessManager FManager;
    QByteArray FCsrf;
};
