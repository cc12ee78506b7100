/*
 * Records each error as one line in the EXCEPTION section of the error INI file, keyed by the
 * clock's time, and also writes it to the log.
 */
#include "ErrorSink.h"

#include "IniFile.h"
#include "Logger.h"

TErrorSink::TErrorSink(const QString &errorIniFile, TLogger &logger)
    : FErrorIniFile(errorIniFile)
    , FLogger(logger)
    , FClock([] { return QDateTime::currentDateTime(); })
{
}

void TErrorSink::WriteErrorMessageToIniFile(const QString &message)
{
    // Driver messages can span lines; one INI value holds one line.
    QString oneLine = message;
    // CR LF is replaced first, so that each pair becomes one blank and not two.
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString key = FClock().toString(QStringLiteral("dd.MM.yy - hh:mm:ss"));
    WriteIniString(FErrorIniFile, QStringLiteral("EXCEPTION"), key, oneLine);
    // The log receives the message unchanged, line breaks included.
    FLogger.Error(message);
}
