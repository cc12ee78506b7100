/*
 * Shows the unit registry as a read-only table and, for its current row, the unit number, a
 * quality picked from 99 numbered entries with the product name looked up for it, the dealer codes
 * and a delete button. ShowMobidosData fills these controls from the registry whenever the current
 * row changes, TNetworkUnits emits ShowMobidosData, or the page is shown. The save and delete
 * buttons act on the selected row through TNetworkUnits. Deleting first asks the confirm callback,
 * which answers no until SetConfirm replaces it.
 */
#include "PageUnitRequests.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "NetworkUnits.h"
#include "UnitRegistry.h"

namespace {

// The combo box holds the texts for qualities 1 to 99, in that order.
constexpr int QUALITY_COUNT = 99;

// Country and brand codes are upper-case only: typed letters are raised.
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Never rejects anything: whatever is typed or pasted is upper-cased, so "deu" becomes "DEU".
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TPageUnitRequests::TPageUnitRequests(TNetworkUnits &units, QWidget *parent)
    : QWidget(parent)
    , FUnits(units)
    , FList(new QTableView(this))
    , FUnitControls(new QWidget(this))
    , FUnitId(new QLabel(this))
    , FQuality(new QComboBox(this))
    , FProductName(new QLabel(this))
    , FSaveQuality(new QPushButton(QStringLiteral("Speichern"), this))
    , FDealerPanel(new QWidget(this))
    , FCountry(new QLineEdit(FDealerPanel))
    , FRegion(new QLineEdit(FDealerPanel))
    , FDealer(new QLineEdit(FDealerPanel))
    , FBrand(new QLineEdit(FDealerPanel))
    , FSaveDealer(new QPushButton(QStringLiteral("ok"), FDealerPanel))
    , FDelete(new QPushButton(QStringLiteral("X"), this))
    , FDeleteLabel(new QLabel(QStringLiteral("Abgabeeinheit löschen"), this))
{
    FList->setModel(&FUnits.Registry());
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->verticalHeader()->hide();
    for (int quality = 1; quality <= QUALITY_COUNT; ++quality)
        FQuality->addItem(QualityText(quality));
    CreateDealerPanel();

    // The controls that change a unit sit in one container, which the
    // administrator lock disables as a whole; their own enabled state (a VTQ
    // unit's quality) stays untouched by the lock.
    auto *controls = new QVBoxLayout(FUnitControls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(FUnitId);
    qualityRow->addWidget(FQuality);
    qualityRow->addWidget(FSaveQuality);
    MarkSaveButton(FSaveQuality);
    SetTag(FDeleteLabel, 2392);
    qualityRow->addWidget(FProductName, 1);
    qualityRow->addWidget(FDeleteLabel);
    qualityRow->addWidget(FDelete);
    controls->addLayout(qualityRow);
    controls->addWidget(FDealerPanel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(FList, 1);
    column->addWidget(FUnitControls);

    connect(
        FList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TPageUnitRequests::ShowMobidosData);
    connect(FQuality, &QComboBox::currentTextChanged, this, &TPageUnitRequests::ShowProductName);
    connect(FSaveQuality, &QPushButton::clicked, this, &TPageUnitRequests::ButtonSaveMobidosQualityClick);
    connect(FSaveDealer, &QPushButton::clicked, this, &TPageUnitRequests::ButtonSaveMobidosCountryClick);
    connect(FDelete, &QPushButton::clicked, this, &TPageUnitRequests::ButtonDeleteMobidosUnitClick);
    // TNetworkUnits can request a refresh on its own, which runs the same path as a row change.
    connect(&FUnits, &TNetworkUnits::ShowMobidosData, this, &TPageUnitRequests::ShowMobidosData);
    // pFile is not one of the software kinds that show dealer codes, so the dealer panel starts
    // hidden until SetSoftware is called again.
    SetSoftware(pFile);
    // Starts with nothing selected: delete hidden, default quality shown, saving disabled.
    ShowEmpty();
}

void TPageUnitRequests::CreateDealerPanel()
{
    for (QLineEdit *edit : { FCountry, FRegion, FDealer, FBrand })
        edit->setMaxLength(DEALER_FIELD_LENGTH);
    FCountry->setValidator(new TUpperCaseValidator(FCountry));
    FBrand->setValidator(new TUpperCaseValidator(FBrand));
    // These starting values stay until a unit of a software kind with dealer values is selected.
    FCountry->setText(QStringLiteral("DEU"));
    FRegion->setText(QStringLiteral("200"));
    FDealer->setText(QStringLiteral("12345"));
    FBrand->setText(QStringLiteral("V"));
    auto *form = new QFormLayout(FDealerPanel);
    form->addRow(QStringLiteral("Country"), FCountry);
    form->addRow(QStringLiteral("Region"), FRegion);
    form->addRow(QStringLiteral("Dealer"), FDealer);
    form->addRow(QStringLiteral("Brand"), FBrand);
    form->addRow(QString(), FSaveDealer);
    // The "saved" caption stays until the focus leaves the button.
    FSaveDealer->installEventFilter(this);
}

bool TPageUnitRequests::eventFilter(QObject *watched, QEvent *event)
{
    // Puts the save caption back; the event is never consumed, so the button still handles the
    // focus-out itself.
    if (watched == FSaveDealer && event->type() == QEvent::FocusOut)
        FSaveDealer->setText(FSaveCaption);
    return QWidget::eventFilter(watched, event);
}

void TPageUnitRequests::SetButtonCaptions(const QString &ok, const QString &save)
{
    FOkCaption = ok;
    FSaveCaption = save;
    FSaveDealer->setText(save);
}

bool TPageUnitRequests::HasDealerValues() const
{
    // Only these three kinds load dealer values from a unit; pWegos and pVolvo show the panel
    // without loading anything into it.
    return FSoftware == pEcaros || FSoftware == pVaudisPro || FSoftware == pVaudisX;
}

void TPageUnitRequests::SetSoftware(TSoftware software)
{
    FSoftware = software;
    FDealerPanel->setVisible(HasDealerValues() || software == pWegos || software == pVolvo);
}

int TPageUnitRequests::SelectedRow() const
{
    const QModelIndex current = FList->currentIndex();
    // -1 means no current row; each button handler returns early on it.
    return current.isValid() ? current.row() : -1;
}

void TPageUnitRequests::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refreshes on every show, because the registry may have changed while the page was hidden.
    ShowMobidosData();
}

void TPageUnitRequests::ShowEmpty()
{
    FDelete->setVisible(false);
    FDeleteLabel->setVisible(false);
    FUnitId->clear();
    // If this changes the text, currentTextChanged runs ShowProductName, which clears the name
    // while the registry is empty.
    FQuality->setCurrentText(QLatin1String(TUnitRegistry::DEFAULT_QUALITY));
    FSaveQuality->setEnabled(false);
}

void TPageUnitRequests::ShowMobidosData()
{
    const TUnitRegistry &registry = FUnits.Registry();
    if (registry.rowCount() == 0) {
        ShowEmpty();
        return;
    }
    // With no current row yet, the first row is chosen and this call ends; the rest runs on the
    // re-entry caused by that selection.
    if (SelectedRow() < 0) {
        // Selecting calls back here through the selection model.
        FList->setCurrentIndex(registry.index(0, 0));
        return;
    }
    const int row = SelectedRow();
    FUnitId->setText(registry.Cell(row, TUnitRegistry::colGeraetenummer));
    // On a non-editable combo, setCurrentText only selects an existing item, so an unknown quality
    // text leaves the previous entry selected.
    FQuality->setCurrentText(registry.Cell(row, TUnitRegistry::colQuality));
    // Called explicitly because setCurrentText emits no change when the next unit has the same
    // quality.
    ShowProductName();
    FDelete->setVisible(true);
    FDeleteLabel->setVisible(true);
    // A VTQ unit reports its product itself.
    const bool vtq = registry.Cell(row, TUnitRegistry::colGeraet) == QStringLiteral("VTQ");
    FQuality->setEnabled(!vtq);
    FSaveQuality->setEnabled(!vtq);
    if (HasDealerValues()) {
        // Dealer values come from TNetworkUnits by row and are also announced through
        // DealerValuesShown.
        const TKmxCodes codes = FUnits.DealerValues(row);
        FCountry->setText(codes.Country);
        FRegion->setText(codes.Region);
        FDealer->setText(codes.Dealer);
        FBrand->setText(codes.Brand);
        emit DealerValuesShown(codes);
    }
}

void TPageUnitRequests::ShowProductName()
{
    if (FUnits.Registry().rowCount() == 0) {
        FProductName->clear();
        return;
    }
    // The name is looked up from the displayed quality text, so it follows the combo even before
    // anything is saved.
    FProductName->setText(FUnits.QualityDesignation(FQuality->currentText()));
}

void TPageUnitRequests::ButtonSaveMobidosQualityClick()
{
    const int row = SelectedRow();
    if (row >= 0)
        FUnits.SaveQuality(row, FQuality->currentText());
}

void TPageUnitRequests::ButtonSaveMobidosCountryClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The four edits are sent as typed; country and brand are already upper-cased by their
    // validators.
    const TKmxCodes codes { FCountry->text(), FRegion->text(), FDealer->text(), FBrand->text() };
    if (FUnits.SaveDealerValues(row, codes))
        FSaveDealer->setText(FOkCaption);
}

QString TPageUnitRequests::DeleteQuestion(const QString &werknummer, bool german)
{
    // For unit number 4711 in German this gives: Mobidos "4711" jetzt löschen ?
    const QString quoted = QLatin1Char('"') + werknummer + QLatin1Char('"');
    return german ? QStringLiteral("Mobidos ") + quoted + QStringLiteral(" jetzt löschen ?")
                  : QStringLiteral("Delete this Mobidos ") + quoted + QStringLiteral(" now ?");
}

void TPageUnitRequests::ButtonDeleteMobidosUnitClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString werknummer = FUnits.Registry().Cell(row, TUnitRegistry::colGeraetenummer);
    // FConfirm answers false by default, so nothing is deleted unless the owner has installed a
    // confirm function.
    if (!FConfirm(DeleteQuestion(werknummer, FGerman())))
        return;
    FUnits.DeleteUnit(row);
    // Clearing the current index makes ShowMobidosData select row 0 again if rows remain, or show
    // the empty state if none do.
    FList->setCurrentIndex(QModelIndex());
    ShowMobidosData();
}
