#pragma once

#include <functional>

#include <QObject>

#include "SoftwareProfile.h"
#include "SoftwareSelection.h"

class QTabWidget;
class QTimer;
class TFileNamesGroup;
class TImportFolderGroup;
class TLanguageSwitcher;
class TMonitorOutput;
class TPageSoftware;
class TSystemGroup;
class TWebServiceGroup;
class TWorkshopGroup;

// What the choice of the connected system changes in the window: the list
// entry, the settings groups (each told the system; what it shows is its
// own), captions, the workshop-number padding and the tabs. Column titles and the quality-name length belong to other
// views and are announced by signal.
class TSoftwareSelectionView : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMER_SELECT_ITEM_MS = 150;

    struct TWidgets
    {
        TPageSoftware *Page = nullptr;
        QList<TSystemGroup *> Groups; // every part that follows the system
        TImportFolderGroup *ImportFolder = nullptr;
        TWorkshopGroup *Workshop = nullptr;
        TFileNamesGroup *FileNames = nullptr;
        TWebServiceGroup *WebService = nullptr;
        QTabWidget *Pages = nullptr;
        QWidget *OrdersPage = nullptr;
        QWidget *XmlPage = nullptr;
    };

    TSoftwareSelectionView(TSoftwareSelection &selection, const TWidgets &widgets, TMonitorOutput &output,
        TLanguageSwitcher &language, QObject *parent = nullptr);

    // Where a click on an entry goes (the hub's setter); without one the
    // selection is asked directly.
    void SetRequest(std::function<TSoftwareSelection::TRequestResult(TSoftware)> request)
    {
        FRequest = std::move(request);
    }
    // The transfer flag in effect: the data-file controls follow it.
    void SetTransfer(std::function<bool()> transfer) { FTransfer = std::move(transfer); }

    // Adapts the window to the selected system.
    void ApplySoftwareSelection();
    // A click on a list entry (also Alt+F9 with "XML Test").
    void EntryClicked(int ordinal);
    // Alt+F9: the next entry, after the last the first.
    void SelectNextEntry();
    // Captions that depend on the system and the language.
    void ApplyCaptions();
    // Buttons and tabs shown only in debug mode for some systems.
    void ApplyDebugControls();

    QTimer *TimerSelectItem() const { return FTimerSelectItem; }

signals:
    void CaptionChanged(const QString &caption);
    void OrderColumnsChanged(const QList<TOrderColumn> &columns);
    void DataGridChanged(bool xmlTitle, bool costCentre);
    void QualityNameLengthChanged(int length, const QString &hint);
    void LayoutChanged();

private:
    void SetTabVisible(QWidget *page, bool visible);

    TSoftwareSelection &FSelection;
    TWidgets FWidgets;
    TMonitorOutput &FOutput;
    TLanguageSwitcher &FLanguage;
    QTimer *FTimerSelectItem = nullptr;
    std::function<TSoftwareSelection::TRequestResult(TSoftware)> FRequest;
    std::function<bool()> FTransfer;
};
