/*
 * Shows or hides tabs and shares the window's width among the visible ones through a tab-bar style
 * sheet.
 */
#include "MainTabs.h"

#include <QTabBar>

TMainTabs::TMainTabs(QWidget *parent)
    : QTabWidget(parent)
{
}

void TMainTabs::SetPageVisible(QWidget *page, bool visible)
{
    const int index = indexOf(page);
    if (index >= 0)
        setTabVisible(index, visible);
    RecomputeTabWidth();
}

void TMainTabs::RecomputeTabWidth()
{
    int visible = 0;
    for (int i = 0; i < count(); ++i)
        visible += isTabVisible(i) ? 1 : 0;
    // With nothing visible, returning here avoids dividing by zero.
    if (visible == 0)
        return;
    // For example, an 820 px window with 4 visible tabs gives (820-20)/4 = 200, so each tab is 196
    // px wide.
    const int width = (window()->width() - 20) / visible;
    tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(width - 4));
}
