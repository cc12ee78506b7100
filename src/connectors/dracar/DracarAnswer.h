#pragma once

#include <QByteArray>
#include <QString>

// What a CheckOpenOrder answer says. Released only when the answer is a
// document whose CheckOpenOrderResult reads "false": an answer that cannot be
// read is no permission.
struct TDracarCheck
{
    bool Readable = false; // the result element was found
    QString Result; // its text, lower-cased and trimmed
    QString Error; // parse error, for the monitor
    bool Released() const { return Readable && Result == QLatin1String("false"); }
};

// What a Transact answer says: the header's status code (-1 when it is
// missing or no number), its message cut to 25 characters ("xml fail" when
// there is none) and the body's TransactResult.
struct TDracarTransact
{
    int StatusCode = -1;
    QString StatusMessage = QStringLiteral("xml fail");
    QString Result;
    QString Error;
    // Only an answer with a status code changes the record.
    bool HasStatus() const { return StatusCode != -1; }
    QChar StatusChar() const { return StatusCode == 0 ? QLatin1Char('d') : QLatin1Char('?'); }
};

// Pure evaluations of the answer bodies: no network, no database.
TDracarCheck ReadDracarCheck(const QByteArray &body);
TDracarTransact ReadDracarTransact(const QByteArray &body);
