/*
 * Hands paths and URLs to the desktop's registered handlers through QDesktopServices. The result
 * is true when a handler accepted the request.
 */
#include "DesktopShell.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenDocument(const QString &pathOrUrl)
{
    const QUrl url = pathOrUrl.contains(QStringLiteral("://")) ? QUrl(pathOrUrl) : QUrl::fromLocalFile(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

bool OpenFolder(const QString &folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }
