#pragma once

#include <QPlainTextEdit>

// The log of a connector window: printable ASCII only, emptied before it
// grows past 2000 lines, always scrolled to the newest line.
class TConnectorLogView : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MAX_LINES = 2000;

    explicit TConnectorLogView(QWidget *parent = nullptr);

    // Lines arrive only while the window is shown.
    void AddLine(const QString &text);
    static QString Printable(const QString &text);
};
