/*
 * Builds the transact tab over a TDataView: a date-range bar, an export bar and a read-only grid
 * bound to the view's model. The constructor lays out the widgets, installs default file dialogs,
 * sizes the columns, shows the view's current range and restores the separator index from the ini,
 * and only then wires the signals. User edits go to the view, and the view's RangeChanged comes
 * back through ShowRange. Exports run through TDataExport, which reports Progress and Finished;
 * from Start until Finished the export button and the auto-refresh box stay disabled. The import
 * button does nothing until SetUnitDataImport has supplied an importer.
 */
#include "PageTransact.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "AppContext.h"
#include "DataExport.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "IniFile.h"
#include "LanguageTags.h"
#include "UnitDataImport.h"

namespace {

// The separator index is stored under the section and key that TDataExport defines, so this page
// and the export share one setting.
const QLatin1String SECTION_ORDER(TDataExport::SEPARATOR_SECTION);
const QLatin1String KEY_SEPARATOR(TDataExport::SEPARATOR_KEY);
constexpr int DEFAULT_SEPARATOR = TDataExport::DEFAULT_SEPARATOR;

} // namespace

TPageTransact::TPageTransact(TAppContext &context, TDataView &view, QWidget *parent)
    : QWidget(parent)
    , FContext(context)
    , FView(view)
    , FDataExport(new TDataExport(view.Model(), this))
{
    BuildLayout();
    // Proposes a file in the home folder, named by TDataExport::ProposedName for the current time
    // plus ".csv". An empty return cancels the export, and SetSaveDialog can replace this dialog.
    FSaveDialog = [this] {
        return QFileDialog::getSaveFileName(this, QString(),
            QDir::home().filePath(TDataExport::ProposedName(QDateTime::currentDateTime()) + QStringLiteral(".csv")),
            QStringLiteral("CSV (*.csv);;Text file (*.txt)"));
    };
    // The default import dialog offers only .txt files; an empty path cancels
    // ButtonImportDataFromFileClick.
    FOpenDialog = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("text (*.txt)"));
    };

    // The model must be set before ApplyColumns, which reads the header titles from it and sizes
    // the view's columns.
    FGrid->setModel(&FView.Model());
    ApplyColumns();
    // The stored range is shown before dateChanged is connected below, so these first setDate
    // calls never reach the view.
    ShowRange(FView.Start(), FView.Ende(), FView.Automatic());
    // A stored index outside the combo, e.g. 7 with five items, falls back to DEFAULT_SEPARATOR,
    // so a bad ini value cannot select a missing entry.
    const int separator = FContext.Ini().ReadInteger(SECTION_ORDER, KEY_SEPARATOR, DEFAULT_SEPARATOR);
    FSeparator->setCurrentIndex(separator >= 0 && separator < FSeparator->count() ? separator : DEFAULT_SEPARATOR);

    // clicked fires only on user clicks, so the programmatic setChecked in ShowRange does not call
    // SetAutoRefresh again.
    connect(FAutomatic, &QCheckBox::clicked, &FView, &TDataView::SetAutoRefresh);
    connect(&FView, &TDataView::RangeChanged, this, &TPageTransact::ShowRange);
    connect(FStart, &QDateEdit::dateChanged, this, &TPageTransact::DateChanged);
    connect(FEnd, &QDateEdit::dateChanged, this, &TPageTransact::DateChanged);
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, &FView, &TDataView::DBGridDataTitleClick);
    // A double-click passes the clicked model row to FView.ResendRow.
    connect(
        FGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { FView.ResendRow(index.row()); });
    connect(FExport, &QPushButton::clicked, this, &TPageTransact::ButtonExportDataClick);
    connect(FImportButton, &QPushButton::clicked, this, &TPageTransact::ButtonImportDataFromFileClick);
    // activated fires only when the user picks an item, so the index set in the constructor is not
    // written back to the ini.
    connect(FSeparator, &QComboBox::activated, this, &TPageTransact::ComboBoxSeparatorExit);
    connect(FDataExport, &TDataExport::Progress, this, [this](int done, int total) {
        // qMax keeps the maximum at 1 or more. A total of 0 would otherwise make the bar's range
        // 0..0, which shows a busy indicator instead of progress.
        FProgress->setMaximum(qMax(total, 1));
        FProgress->setValue(done);
    });
    // Restores the controls disabled in ButtonExportDataClick whether or not the export succeeded;
    // only a failure is logged, with its error text.
    connect(FDataExport, &TDataExport::Finished, this, [this](bool ok, const QString &error) {
        FProgress->setVisible(false);
        FExport->setEnabled(true);
        FAutomatic->setEnabled(true);
        FGrid->scrollToTop();
        if (!ok)
            FContext.WriteErrorMessageToIniFile(QStringLiteral("FormMain.ButtonExportDataClick: ") + error);
    });
}

void TPageTransact::BuildLayout()
{
    auto *heading = new QLabel(QStringLiteral("Abgabedaten"), this);
    SetTag(heading, 5000);
    QFont headingFont = heading->font();
    // The heading is 4 points larger than the default font and bold.
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    FAutomatic = new QCheckBox(QStringLiteral("automatisch aktualisieren"), this);
    SetTag(FAutomatic, 5010);
    FAutomatic->setChecked(true);
    FStart = new QDateEdit(this);
    FEnd = new QDateEdit(this);
    // Both pickers get the same calendar popup and day.month.year display.
    for (QDateEdit *picker : { FStart, FEnd }) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    auto *range = new QGroupBox(this);
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->addWidget(FAutomatic);
    rangeLayout->addSpacing(16);
    rangeLayout->addWidget(FStart);
    auto *until = new QLabel(QStringLiteral("bis zum"), range);
    SetTag(until, 5020);
    rangeLayout->addWidget(until);
    rangeLayout->addWidget(FEnd);
    rangeLayout->addStretch();

    FExport = new QPushButton(QStringLiteral("Exportieren"), this);
    SetTag(FExport, 5030);
    FHeadline = new QCheckBox(QStringLiteral("with Headline"), this);
    SetTag(FHeadline, 5040);
    FHeadline->setChecked(true);
    FSeparator = new QComboBox(this);
    // The item order is the index stored in the ini and passed to TDataExport::Start, so inserting
    // or reordering items changes the meaning of stored values.
    FSeparator->addItems({ QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("TAB"),
        QStringLiteral("Space") });
    FSeparator->setCurrentIndex(DEFAULT_SEPARATOR);
    FProgress = new QProgressBar(this);
    FProgress->setVisible(false);
    auto *exportBox = new QGroupBox(this);
    auto *exportLayout = new QHBoxLayout(exportBox);
    exportLayout->addWidget(FExport);
    exportLayout->addWidget(FHeadline);
    exportLayout->addSpacing(16);
    auto *separatorLabel = new QLabel(QStringLiteral("Trennzeichen"), exportBox);
    SetTag(separatorLabel, 5050);
    exportLayout->addWidget(separatorLabel);
    exportLayout->addWidget(FSeparator);
    // Stretch factor 1 gives the progress bar the free width of the row while it is shown.
    exportLayout->addWidget(FProgress, 1);
    exportLayout->addStretch();

    FImportButton = new QPushButton(QStringLiteral("Datei öffnen"), this);
    SetTag(FImportButton, 5055);
    FImportButton->setObjectName(QStringLiteral("ButtonImportDataFromFile"));
    FCounter = new QLabel(this);
    FCounter->setMinimumWidth(80);
    exportLayout->addWidget(FImportButton);
    exportLayout->addWidget(FCounter);

    FGrid = new QTableView(this);
    // One whole row is selected at a time and editing is off, so the grid only displays rows.
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setAlternatingRowColors(true);
    // The row height is the font height plus 6 pixels, e.g. 16 gives 22.
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->verticalHeader()->setVisible(false);
    FGrid->horizontalHeader()->setHighlightSections(false);
    FGrid->horizontalHeader()->setStretchLastSection(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(range);
    layout->addWidget(exportBox);
    layout->addWidget(FGrid, 1);
}

void TPageTransact::ApplyColumns()
{
    // Each width is the larger of the configured Width and the header title's text width plus 12.
    // For example, a configured 60 and a title 70 wide give 82. Every column from colFirstHidden
    // on is hidden.
    const QList<TDataColumn> &columns = TDataViewModel::Columns();
    for (int i = 0; i < columns.size(); ++i) {
        // The form's width, widened where a translated title would be cut.
        const QString title = FView.Model().headerData(i, Qt::Horizontal).toString();
        const int titleWidth = FGrid->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 12;
        FGrid->setColumnWidth(i, qMax(columns.at(i).Width, titleWidth));
        FGrid->setColumnHidden(i, i >= TDataViewModel::colFirstHidden);
    }
    // This overrides the loop's setting for the cost-centre column: it is shown only when
    // SetDataGrid enabled it.
    FGrid->setColumnHidden(TDataViewModel::colCostCentre, !FCostCentre);
}

void TPageTransact::SetTitles(const QStringList &titles)
{
    // New titles change the header text widths, so the columns are sized again.
    FView.Model().SetTitles(titles);
    ApplyColumns();
}

void TPageTransact::SetDataGrid(bool xmlTitle, bool costCentre)
{
    // FCostCentre must be set before ApplyColumns reads it; it is also passed to every export.
    FCostCentre = costCentre;
    FView.Model().SetXmlTitle(xmlTitle);
    ApplyColumns();
}

void TPageTransact::showEvent(QShowEvent *event)
{
    // FView.TimerRefreshDataTimer runs on every show, after the base class has handled the event.
    QWidget::showEvent(event);
    FView.TimerRefreshDataTimer();
}

void TPageTransact::ShowRange(const QDate &start, const QDate &ende, bool automatic)
{
    // FUpdatingRange mutes DateChanged while both dates are set. Otherwise the first setDate would
    // send the view the new start paired with the old end.
    FUpdatingRange = true;
    FStart->setDate(start);
    FEnd->setDate(ende);
    FUpdatingRange = false;
    FAutomatic->setChecked(automatic);
    // In automatic mode the pickers are disabled and the range comes only from the view.
    FStart->setEnabled(!automatic);
    FEnd->setEnabled(!automatic);
}

void TPageTransact::DateChanged()
{
    // Skipped during ShowRange, so only user edits reach the view.
    if (FUpdatingRange)
        return;
    // A change in either picker sends both dates.
    FView.DateTimePickerDataStartChange(FStart->date(), FEnd->date());
}

void TPageTransact::ButtonExportDataClick()
{
    // An empty view exports nothing, and a click during a running export is ignored.
    if (FView.RowCount() == 0 || FDataExport->Running())
        return;
    // Without a save dialog the path is empty, which cancels the export.
    const QString path = FSaveDialog ? FSaveDialog() : QString();
    if (path.isEmpty())
        return;
    // These stay disabled until the Finished handler enables them again.
    FExport->setEnabled(false);
    FAutomatic->setEnabled(false);
    FProgress->setValue(0);
    FProgress->setVisible(true);
    // The separator is passed as its combo index, together with the headline flag, the cost-centre
    // flag and the view's total row count.
    FDataExport->Start(path, FSeparator->currentIndex(), FHeadline->isChecked(), FCostCentre, FView.TotalRows());
}

void TPageTransact::ButtonImportDataFromFileClick()
{
    // The counter is cleared before the importer check, so even a cancelled import leaves it
    // empty.
    FCounter->clear();
    if (FImport == nullptr)
        return;
    const QString path = FOpenDialog ? FOpenDialog() : QString();
    if (path.isEmpty())
        return;
    // This connection lasts only for this call. repaint draws each counter text at once instead of
    // waiting for the event loop.
    const QMetaObject::Connection counter =
        connect(FImport, &TUnitDataImport::Counter, this, [this](const QString &text) {
            FCounter->setText(text);
            FCounter->repaint();
        });
    FImport->ImportFile(path);
    // Disconnecting keeps a later import from adding a second handler to the same signal.
    disconnect(counter);
}

void TPageTransact::ComboBoxSeparatorExit()
{
    // Nothing is stored while FProgrammstart returns true; the default callable returns false.
    if (FProgrammstart())
        return;
    FContext.Ini().WriteString(SECTION_ORDER, KEY_SEPARATOR, QString::number(FSeparator->currentIndex()));
}
