/*
 * Serves the web interface's files from the ":/web" Qt resource folder. Request paths are only
 * compared with the set Files builds once from that folder's listing, and Serve applies the login
 * rule: "/" redirects by session, public files are served to anyone, other pages redirect to the
 * login page and other files answer 401.
 */
#include "WebPages.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

const QString ROOT = QStringLiteral(":/web");

// Chosen by extension alone; anything other than .html, .css or .js goes out as octet-stream.
QByteArray ContentType(const QString &path)
{
    if (path.endsWith(QLatin1String(".html")))
        return "text/html; charset=utf-8";
    if (path.endsWith(QLatin1String(".css")))
        return "text/css; charset=utf-8";
    if (path.endsWith(QLatin1String(".js")))
        return "text/javascript; charset=utf-8";
    return "application/octet-stream";
}

// Only the names the resource folder lists are looked up: a path from
// outside never reaches the resource system as it came.
const QSet<QString> &Files()
{
    // Built on first use and kept for the program's life; only plain files at the folder's top
    // level, each with a leading slash so it compares directly with request paths.
    static const QSet<QString> files = [] {
        QSet<QString> names;
        for (const QString &name : QDir(ROOT).entryList(QDir::Files))
            names.insert(QLatin1Char('/') + name);
        return names;
    }();
    return files;
}

} // namespace

bool TWebPages::Exists(const QString &path) { return path == QLatin1String("/") || Files().contains(path); }

bool TWebPages::Public(const QString &path)
{
    return path == QLatin1String("/login.html") || path == QLatin1String("/login.js")
        || path == QLatin1String("/texts.js") || path == QLatin1String("/app.css");
}

TWebReply TWebPages::Serve(const QString &path, bool loggedIn)
{
    if (path == QLatin1String("/"))
        return TWebReply::Redirect(loggedIn ? "/overview.html" : "/login.html");
    if (!Files().contains(path))
        return TWebReply::Error(404, QStringLiteral("not found"));
    if (!loggedIn && !Public(path)) {
        if (path.endsWith(QLatin1String(".html")))
            return TWebReply::Redirect("/login.html");
        return TWebReply::Error(401, QStringLiteral("login required"));
    }
    // The path has passed the Files check; if opening still fails, the answer is 404 as well.
    QFile file(ROOT + path);
    if (!file.open(QIODevice::ReadOnly))
        return TWebReply::Error(404, QStringLiteral("not found"));
    TWebReply reply;
    reply.ContentType = ContentType(path);
    reply.Body = file.readAll();
    return reply;
}
