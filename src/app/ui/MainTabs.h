#pragma once

#include <QTabWidget>

// The main window's tab control. The visible tabs share the window's width
// equally, so every change of what is shown recomputes the tab width.
class TMainTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit TMainTabs(QWidget *parent = nullptr);

    void SetPageVisible(QWidget *page, bool visible);
    void RecomputeTabWidth();
};
