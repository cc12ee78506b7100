#pragma once

#include <QTabWidget>

// The main window's tab control. The visible tabs share the window's width
// equally, but none gets less than the widest caption needs: a tab wider
// than its share makes the tab bar scroll rather than cut a caption. Every
// change of what is shown or of the language recomputes the tab width.
class TMainTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit TMainTabs(QWidget *parent = nullptr);

    void SetPageVisible(QWidget *page, bool visible);
    void RecomputeTabWidth();
    // The window width at which the visible tabs show every caption whole
    // without scrolling.
    int WindowWidthForTabs() const;

private:
    int VisibleTabs() const;
    // The widest visible caption with the tab's own margins.
    int CaptionWidth() const;
};
