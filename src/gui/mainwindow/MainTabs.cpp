#include "MainTabs.h"

#include <algorithm>

#include <QStyle>
#include <QTabBar>

namespace {

// What the window's frame and the tab control's edges take from its width.
constexpr int WINDOW_MARGIN = 20;
// What the style-sheet border of a tab adds to the width set for it.
constexpr int TAB_BORDER = 4;

} // namespace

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

int TMainTabs::VisibleTabs() const
{
    int visible = 0;
    for (int i = 0; i < count(); ++i)
        visible += isTabVisible(i) ? 1 : 0;
    return visible;
}

int TMainTabs::CaptionWidth() const
{
    const QFontMetrics metrics = tabBar()->fontMetrics();
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        if (isTabVisible(i))
            widest = std::max(widest, metrics.horizontalAdvance(tabText(i)));
    }
    // The style keeps this much space on each side of a tab's text.
    const int padding = tabBar()->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabBar());
    return widest + padding + 2 * TAB_BORDER;
}

void TMainTabs::RecomputeTabWidth()
{
    const int visible = VisibleTabs();
    if (visible == 0)
        return;
    const int share = (window()->width() - WINDOW_MARGIN) / visible - TAB_BORDER;
    const int width = std::max(share, CaptionWidth());
    tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(width));
}

int TMainTabs::WindowWidthForTabs() const { return VisibleTabs() * (CaptionWidth() + TAB_BORDER) + WINDOW_MARGIN; }
