/*
 * Keeps the window in step with the selected system. A list click becomes a request to the hub's
 * setter or to the selection; after a refused request a short timer restores the entry in effect.
 * When the selection reports a change, ApplySoftwareSelection passes the system to the groups,
 * tabs and captions. It also announces column, grid and quality-name changes by signal. Language
 * switches rerun the captions, and debug-mode changes rerun the debug controls.
 */
#include "SoftwareSelectionView.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "FileNamesGroup.h"
#include "ImportFolderGroup.h"
#include "LanguageSwitcher.h"
#include "MonitorOutput.h"
#include "PageSoftware.h"
#include "SoftwareSelection.h"
#include "SystemGroup.h"
#include "WebServiceGroup.h"
#include "WorkshopGroup.h"

namespace {

constexpr int TEXT_TRANSACTION_PLACEHOLDER = 6590;

} // namespace

TSoftwareSelectionView::TSoftwareSelectionView(TSoftwareSelection &selection, const TWidgets &widgets,
    TMonitorOutput &output, TLanguageSwitcher &language, QObject *parent)
    : QObject(parent)
    , FSelection(selection)
    , FWidgets(widgets)
    , FOutput(output)
    , FLanguage(language)
    , FTimerSelectItem(new QTimer(this))
{
    // Single-shot: 150 ms after a refused request, the entry of the software still in effect is
    // selected again.
    FTimerSelectItem->setInterval(TIMER_SELECT_ITEM_MS);
    FTimerSelectItem->setSingleShot(true);
    connect(FTimerSelectItem, &QTimer::timeout, this,
        [this] { FWidgets.Page->SetItemIndex(static_cast<int>(FSelection.TarvexSoftware())); });
    connect(FWidgets.Page, &TPageSoftware::EntryClicked, this, &TSoftwareSelectionView::EntryClicked);
    connect(&FSelection, &TSoftwareSelection::SoftwareChanged, this, &TSoftwareSelectionView::ApplySoftwareSelection);
    connect(&FOutput, &TMonitorOutput::DebugModeChanged, this, &TSoftwareSelectionView::ApplyDebugControls);
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TSoftwareSelectionView::ApplyCaptions);
}

void TSoftwareSelectionView::EntryClicked(int ordinal)
{
    // Ordinals outside the list are dropped before the cast to TSoftware.
    if (ordinal < 0 || ordinal >= SOFTWARE_COUNT)
        return;
    // The clicked entry is selected at once; on refusal the timer undoes it.
    FWidgets.Page->SetItemIndex(ordinal);
    const TSoftware software = static_cast<TSoftware>(ordinal);
    const TSoftwareSelection::TRequestResult result = FRequest ? FRequest(software) : FSelection.Request(software);
    if (result == TSoftwareSelection::srRefused)
        FTimerSelectItem->start();
}

void TSoftwareSelectionView::SelectNextEntry()
{
    // Wraps to the first entry: with the last entry selected, (SOFTWARE_COUNT - 1 + 1) %
    // SOFTWARE_COUNT is 0.
    EntryClicked((static_cast<int>(FSelection.TarvexSoftware()) + 1) % SOFTWARE_COUNT);
}

void TSoftwareSelectionView::ApplySoftwareSelection()
{
    const TSoftware software = FSelection.TarvexSoftware();
    const TSoftwareProfile profile = SoftwareProfile(software);
    FWidgets.Page->SetItemIndex(static_cast<int>(software));
    emit CaptionChanged(SoftwareCaption(software));

    // Autoline XML's extended fields end with it; unticking stores the
    // re-padded workshop number.
    if (!profile.ExtendedFieldsBox)
        FWidgets.Workshop->ExtendedFields()->setChecked(false);
    for (TSystemGroup *group : std::as_const(FWidgets.Groups))
        group->ShowFor(software);
    FWidgets.Workshop->PadForSoftware();
    SetTabVisible(FWidgets.OrdersPage, profile.Files);
    ApplyCaptions();
    ApplyDebugControls();

    emit QualityNameLengthChanged(profile.QualityNameLength, QualityNameHint(profile.QualityNameLength));
    emit DataGridChanged(profile.XmlColumnTitle, profile.CostCentreColumn);
    emit OrderColumnsChanged(profile.OrderColumns);

    // At program start the data-file controls are left alone; without a transfer callback they are
    // enabled.
    if (!FSelection.Programmstart() && profile.DataFileFollowsTransfer)
        FWidgets.FileNames->SetDataFileEnabled(FTransfer ? FTransfer() : true);
    emit LayoutChanged();
}

void TSoftwareSelectionView::ApplyCaptions()
{
    const TSoftware software = FSelection.TarvexSoftware();
    FLanguage.ApplyLanguageTo(FWidgets.ImportFolder, FLanguage.Sprache());
    // The web service group gets the language text only when LabelFor returns false for this
    // system.
    if (!FWidgets.WebService->LabelFor(software))
        FLanguage.ApplyLanguageTo(FWidgets.WebService, FLanguage.Sprache());
    // Only pAutolineCSV shows file name placeholders, built from the workshop label and a
    // transaction text.
    if (software == pAutolineCSV)
        FWidgets.FileNames->ShowPlaceholders(
            FWidgets.Workshop->Label()->text(), FLanguage.Text(TEXT_TRANSACTION_PLACEHOLDER));
}

void TSoftwareSelectionView::ApplyDebugControls()
{
    const TSoftware software = FSelection.TarvexSoftware();
    const bool debug = FOutput.DebugMode();
    for (TSystemGroup *group : std::as_const(FWidgets.Groups))
        group->ShowDebugFor(software, debug);
    // The XML tab needs both debug mode and the profile flag.
    SetTabVisible(FWidgets.XmlPage, debug && SoftwareProfile(software).XmlTabInDebug);
    emit LayoutChanged();
}

void TSoftwareSelectionView::SetTabVisible(QWidget *page, bool visible)
{
    // A page that is not in the tab widget gives index -1 and is left as it is.
    const int index = FWidgets.Pages->indexOf(page);
    if (index >= 0)
        FWidgets.Pages->setTabVisible(index, visible);
}
