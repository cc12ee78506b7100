#pragma once

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QListView;
class QPushButton;
class TLineListModel;

// A monitor list with its "copy" and "clear" buttons and, where the page has
// one, the "auto scrolling" box.
class TMonitorView : public QWidget
{
    Q_OBJECT

public:
    TMonitorView(TLineListModel *model, bool withAutoScroll, QWidget *parent = nullptr);

    QListView *List() const { return FList; }
    QPushButton *CopyButton() const { return FCopy; }
    QPushButton *ClearButton() const { return FClear; }
    bool AutoScroll() const;
    // A page-specific button in the row below the list (connector test buttons).
    void AddButton(QWidget *button);

signals:
    void ClearRequested();
    void AutoScrollChanged(bool on);

private:
    TLineListModel *FModel = nullptr;
    QListView *FList = nullptr;
    QPushButton *FCopy = nullptr;
    QPushButton *FClear = nullptr;
    QCheckBox *FAutoScroll = nullptr;
    QHBoxLayout *FButtons = nullptr;
};
