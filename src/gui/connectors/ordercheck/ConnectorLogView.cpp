#include "ConnectorLogView.h"

#include <QScrollBar>

// Read-only plain-text log for connector windows. It takes text only while its window is visible,
// turns it into printable ASCII and clears itself once it has grown too large.
TConnectorLogView::TConnectorLogView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setObjectName(QStringLiteral("MemoContent"));
}

QString TConnectorLogView::Printable(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // Every character below 32 or above 127 becomes a space, so umlauts, tabs and line breaks
        // end up as spaces.
        if (c.unicode() < 32 || c.unicode() > 127)
            c = QLatin1Char(' ');
    }
    return out;
}

void TConnectorLogView::AddLine(const QString &text)
{
    // Lines arriving while the window is hidden are dropped, not kept.
    if (!window()->isVisible())
        return;
    // Once more than 2000 blocks are present, everything is cleared before the new line, so the
    // log holds at most 2001 lines.
    if (blockCount() > MAX_LINES)
        clear();
    appendPlainText(Printable(text));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
