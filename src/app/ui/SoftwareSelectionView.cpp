/*
 * Keeps the software list and the System page's groups in step with the selected system. A click
 * asks the selection, or the FRequest hook when it is set, to switch systems; on refusal a
 * single-shot timer moves the highlight back to the current system. On SoftwareChanged,
 * ApplySoftwareSelection reads the system's profile, then shows, hides, relabels and enables the
 * groups, and emits signals for the grid, the order columns and the layout. A debug-mode change
 * re-runs only ApplyDebugControls, and a language switch re-runs only ApplyCaptions.
 */
#include "SoftwareSelectionView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "ImportFolderGroup.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "MonitorOutput.h"
#include "PageSoftware.h"
#include "SoftwareSelection.h"
#include "WorkshopGroup.h"

namespace {

constexpr int TAG_IMPORT_FOLDER = 2210;
constexpr int TAG_FILE_IMPORT_FOLDER = 2213;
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
    // The delay lets the clicked entry stay highlighted for a moment before the refused choice is
    // undone.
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
    // Ordinals outside 0 to SOFTWARE_COUNT - 1, such as -1 for no entry, are ignored before any
    // cast to TSoftware.
    if (ordinal < 0 || ordinal >= SOFTWARE_COUNT)
        return;
    // The highlight follows the click at once, before the request's result is known.
    FWidgets.Page->SetItemIndex(ordinal);
    const TSoftware software = static_cast<TSoftware>(ordinal);
    // When FRequest is set it replaces the selection's own Request, so the caller decides whether
    // a switch is allowed.
    const TSoftwareSelection::TRequestResult result = FRequest ? FRequest(software) : FSelection.Request(software);
    // Only srRefused undoes the highlight. Any other result leaves the clicked entry selected
    // here.
    if (result == TSoftwareSelection::srRefused)
        FTimerSelectItem->start();
}

void TSoftwareSelectionView::SelectNextEntry()
{
    // Wraps to the first entry: with SOFTWARE_COUNT 5 and current ordinal 4, (4 + 1) % 5 gives 0.
    // Going through EntryClicked means a refusal is handled the same way as for a click.
    EntryClicked((static_cast<int>(FSelection.TarvexSoftware()) + 1) % SOFTWARE_COUNT);
}

void TSoftwareSelectionView::ApplySoftwareSelection()
{
    const TSoftware software = FSelection.TarvexSoftware();
    // Every visibility, caption and column setting below is taken from this one profile of the
    // selected system.
    const TSoftwareProfile profile = SoftwareProfile(software);
    FWidgets.Page->SetItemIndex(static_cast<int>(software));
    emit CaptionChanged(SoftwareCaption(software));

    // Autoline XML's extended fields end with it; unticking stores the
    // re-padded workshop number.
    if (!profile.ExtendedFieldsBox)
        FWidgets.Workshop->ExtendedFields()->setChecked(false);
    // ApplyGroups runs before ApplyCaptions, so the import folder's new tag is already set when
    // its caption is looked up.
    ApplyGroups(profile);
    ApplyReleaseMode(profile);
    FWidgets.Workshop->PadForSoftware();
    // The orders tab exists only for file-based systems, so it is hidden and shown together with
    // the file groups.
    SetTabVisible(FWidgets.OrdersPage, profile.Files);
    ApplyCaptions();
    ApplyDebugControls();

    // The hint text is derived from the same length, so the two always reach listeners together.
    emit QualityNameLengthChanged(profile.QualityNameLength, QualityNameHint(profile.QualityNameLength));
    emit DataGridChanged(profile.XmlColumnTitle, profile.CostCentreColumn);
    emit OrderColumnsChanged(profile.OrderColumns);

    // During program start the data-file controls keep their enabled state. Afterwards they follow
    // the transfer hook, which counts as on when no hook is set.
    if (!FSelection.Programmstart() && profile.DataFileFollowsTransfer) {
        const bool transfer = FTransfer ? FTransfer() : true;
        FWidgets.Groups.DataFileLabel->setEnabled(transfer);
        FWidgets.Groups.DataFileEdit->setEnabled(transfer);
        FWidgets.Groups.DataFileSave->setEnabled(transfer);
    }
    // Emitted last, after every visibility change above, so a relayout sees the final set of
    // groups.
    emit LayoutChanged();
}

// Each group's visibility comes from one profile flag. Several flags govern more than one widget:
// Files, for example, covers the file names, the order list, the workshop group and its column.
void TSoftwareSelectionView::ApplyGroups(const TSoftwareProfile &profile)
{
    const TSystemGroups &g = FWidgets.Groups;
    g.WebService->setVisible(profile.Web);
    g.AliveTest->setVisible(profile.AliveTest);
    g.Ramos->setVisible(profile.RamosGroup);
    g.Qnt->setVisible(profile.QntGroup);
    g.Dracar->setVisible(profile.DracarGroup);
    g.Wegos->setVisible(profile.WegosGroup);
    g.Volvo->setVisible(profile.VolvoGroup);
    g.FileNames->setVisible(profile.Files);
    g.DataFileLabel->setVisible(profile.DataFileName);
    g.DataFileEdit->setVisible(profile.DataFileName);
    g.DataFileSave->setVisible(profile.DataFileName);
    g.CompanyLabel->setVisible(profile.CompanyLabels);
    g.TransactionLabel->setVisible(profile.CompanyLabels);
    // The Autoline CSV names carry placeholders: their defaults and the
    // resolved names are shown with them.
    g.StandardValues->setVisible(profile.CompanyLabels);
    g.DefaultImportLabel->setVisible(profile.CompanyLabels);
    g.DefaultExportLabel->setVisible(profile.CompanyLabels);
    g.Delete->setVisible(profile.Files);
    g.Edv->setVisible(profile.EdvGroup);
    g.XmlSettings->setVisible(profile.XmlSettingsGroup);
    g.VaudisXFields->setVisible(profile.VaudisXFields);
    g.ExportFolder->setVisible(profile.ExportFolderGroup);
    g.Cosware->setVisible(profile.CoswareGroup);
    g.VismaOnlyOrderNumbers->setVisible(profile.VismaOption);
    // Hidden and disabled together, so the option cannot be toggled while its system is not
    // selected.
    g.VismaOnlyOrderNumbers->setEnabled(profile.VismaOption);
    FWidgets.Workshop->setVisible(profile.Files);
    // The file column holds only file groups; without it the other column
    // takes the whole page instead of leaving half of it empty.
    FWidgets.Workshop->parentWidget()->setVisible(profile.Files);
    FWidgets.Workshop->ExtendedFields()->setVisible(profile.ExtendedFieldsBox);
    FWidgets.ImportFolder->setVisible(profile.Import);
    // The tag decides which caption the language switcher gives the import-folder group.
    // ApplyCaptions, called afterwards, applies it.
    SetTag(FWidgets.ImportFolder, profile.ImportAsFileImport ? TAG_FILE_IMPORT_FOLDER : TAG_IMPORT_FOLDER);
}

// Does not change which radio button is checked. It only marks the "check dispensing data" mode as
// unavailable for systems without it.
void TSoftwareSelectionView::ApplyReleaseMode(const TSoftwareProfile &profile)
{
    QRadioButton *check = FWidgets.Groups.CheckDispensingData;
    // Works on a copy of the button's font, so only the strike-out attribute changes.
    QFont font = check->font();
    font.setStrikeOut(!profile.CheckDispensingData);
    check->setFont(font);
    check->setEnabled(profile.CheckDispensingData);
}

// Also runs on every language switch, because both branches below overwrite texts that the
// switcher sets.
void TSoftwareSelectionView::ApplyCaptions()
{
    const TSoftware software = FSelection.TarvexSoftware();
    const TSystemGroups &g = FWidgets.Groups;
    FLanguage.ApplyLanguageTo(FWidgets.ImportFolder, FLanguage.Sprache());
    // VaudisX uses fixed English labels for the web-service fields. For any other system,
    // re-applying the language texts restores the usual labels after leaving VaudisX.
    if (software == pVaudisX) {
        g.WebUrlLabel->setText(QStringLiteral("BaseServiceURL"));
        g.WebUserLabel->setText(QStringLiteral("App ID"));
        g.WebPasswordLabel->setText(QStringLiteral("App Key"));
    } else {
        FLanguage.ApplyLanguageTo(g.WebService, FLanguage.Sprache());
    }
    if (software == pAutolineCSV) {
        // The company hint reuses the workshop group's current label text, followed by " =
        // <company>".
        g.CompanyLabel->setText(FWidgets.Workshop->Label()->text() + QStringLiteral(" = <company>"));
        g.TransactionLabel->setText(QStringLiteral("## = ") + FLanguage.Text(TEXT_TRANSACTION_PLACEHOLDER)
            + QStringLiteral(" <TransactionNo>"));
    }
}

// Each debug-only control shows only when debug mode is on and its own system is selected.
void TSoftwareSelectionView::ApplyDebugControls()
{
    const TSoftware software = FSelection.TarvexSoftware();
    const bool debug = FOutput.DebugMode();
    const TSystemGroups &g = FWidgets.Groups;
    g.WegosDebug->setVisible(debug && software == pWegos);
    g.VolvoMenu->setVisible(debug && software == pVolvo);
    g.VaudisXAdmin->setVisible(debug && software == pVaudisX);
    g.ApiService->setVisible(debug && software == pVaudisX);
    // The XML tab appears only in debug mode, and then only for profiles that ask for it.
    SetTabVisible(FWidgets.XmlPage, debug && SoftwareProfile(software).XmlTabInDebug);
    emit LayoutChanged();
}

// A page that is not among the tabs gives index -1 and is ignored.
void TSoftwareSelectionView::SetTabVisible(QWidget *page, bool visible)
{
    const int index = FWidgets.Pages->indexOf(page);
    if (index >= 0)
        FWidgets.Pages->setTabVisible(index, visible);
}
