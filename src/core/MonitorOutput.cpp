/*
 * Holds the four line lists the window shows and turns engine output into stamped lines or
 * signals, with the injected clock giving every timestamp. The debug list is trimmed at its limit,
 * and the network and status lists are emptied once past theirs. Status text, matrix lines and
 * activity go out as signals. Debug mode gates the matrix, and the traffic stop gates only the
 * debug list.
 */
#include "MonitorOutput.h"

#include "LineListModel.h"

TMonitorOutput::TMonitorOutput(QObject *parent)
    : QObject(parent)
    , FDebug(new TLineListModel(this))
    , FNetwork(new TLineListModel(this))
    , FStatus(new TLineListModel(this))
    , FXml(new TLineListModel(this))
    , FClock([] { return QDateTime::currentDateTime(); })
{
}

QString TMonitorOutput::Stamp(const QString &format) const { return FClock().toString(format); }

void TMonitorOutput::SetDebugMode(bool on)
{
    if (FDebugMode == on)
        return;
    FDebugMode = on;
    emit DebugModeChanged(on);
}

void TMonitorOutput::SetTrafficStopped(bool stopped)
{
    if (FTrafficStopped == stopped)
        return;
    FTrafficStopped = stopped;
    emit TrafficStoppedChanged(stopped);
}

void TMonitorOutput::DebugAnzeige(const QString &text)
{
    if (FTrafficStopped)
        return;
    // At 50000 lines the list is cut with TrimTo(25000) before the new line goes in.
    if (FDebug->Count() >= DEBUG_LINE_LIMIT)
        FDebug->TrimTo(DEBUG_LINE_LIMIT / 2);
    FDebug->Append(Stamp(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral(" # ") + text);
}

void TMonitorOutput::NetworkDebug(const QString &text, bool drawLine, bool emptyLine)
{
    // The list is cleared only once it holds more than 2000 lines; this call's one to three lines
    // then start the empty list.
    if (FNetwork->Count() > MONITOR_LINE_LIMIT)
        FNetwork->Clear();
    QStringList lines { Stamp(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral(" # ") + text };
    if (emptyLine)
        lines.append(QString());
    if (drawLine)
        lines.append(QString(174, QLatin1Char('-')));
    FNetwork->AppendLines(lines);
}

void TMonitorOutput::MonitorStatusAusgabe(const QString &text)
{
    if (FStatus->Count() > MONITOR_LINE_LIMIT)
        FStatus->Clear();
    FStatus->Append(Stamp(QStringLiteral("hh:mm:ss")) + QStringLiteral(" # ") + text);
}

void TMonitorOutput::StatusAnzeige(int panel, const QString &text) { emit StatusTextChanged(panel, text); }

QStringList TMonitorOutput::MatrixLines(const TMatrixRows &matrix)
{
    QStringList lines;
    // Only the first 10 of the 36 rows are listed. Each is a two-digit row number and ten values,
    // each with a trailing space, e.g. "01:0 0 0 0 0 0 0 0 0 0 ".
    for (int row = 0; row < 10; ++row) {
        QString line = QStringLiteral("%1:").arg(row + 1, 2, 10, QLatin1Char('0'));
        for (int point = 0; point < 10; ++point)
            line += QString::number(matrix[row][point]) + QLatin1Char(' ');
        lines.append(line);
    }
    return lines;
}

void TMonitorOutput::PrintTMatrix(const TMatrixRows &matrix)
{
    if (!FDebugMode)
        return;
    emit MatrixPrinted(MatrixLines(matrix));
}

void TMonitorOutput::XmlDebugMessage(const QString &text) { FXml->Append(text); }

void TMonitorOutput::ShowActivity() { emit ActivityShown(); }
