#pragma once

#include "WebHttp.h"

class QTcpSocket;

// Writes a long answer (a report, a CSV, a PDF) in parts of PART_BYTES as
// the socket drains, instead of handing the whole body to the socket at once:
// the socket's buffer stays small while a slow client reads. A socket that
// closes meanwhile gets the rest no more.
class TWebStream
{
public:
    static constexpr qint64 PART_BYTES = 64 * 1024;

    static void Write(QTcpSocket *socket, const TWebReply &reply);
};
