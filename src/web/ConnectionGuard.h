#pragma once

#include <QObject>
#include <QSet>

class QTcpSocket;

// Keeps the web server's connections within bounds, for the plain and the
// TLS listener alike. At most a number of connections at once: one beyond it
// gets "503" at once (over TLS it is closed, since no plain answer can be
// given there), so that the program keeps its memory and its file handles.
// A connection counts from when the HTTP server takes it over until it ends.
// And at most MAX_REQUEST_BYTES per request: the HTTP parser keeps a whole
// request in memory before anyone sees it, so a larger one is answered "413"
// and closed while it still arrives.
class TConnectionGuard : public QObject
{
    Q_OBJECT

public:
    // A body of 64 KB and room for the request line and headers.
    static constexpr qint64 MAX_REQUEST_BYTES = 64 * 1024 + 16 * 1024;

    TConnectionGuard(int maxConnections, bool plainRefusal);

    int Active() const { return FLive.size(); }
    // A connection that just arrived: true when there is room for it; false
    // when it was refused here.
    bool Admit(qintptr handle);
    // A connection the HTTP server takes over (may be nullptr): counted, and
    // its requests measured from now on, before the server reads them.
    QTcpSocket *Track(QTcpSocket *socket);
    // An answer was written: the next request starts its count afresh.
    static void MarkAnswered(QTcpSocket *socket);

private:
    void Measure(QTcpSocket *socket);

    const int FMax;
    const bool FPlainRefusal;
    QSet<QTcpSocket *> FLive;
};
