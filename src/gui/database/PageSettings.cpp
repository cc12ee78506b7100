/*
 * Builds the master-data settings page from four groups: the tap points of the selected KMX
 * controller, the product-quality name table, the operators and the XML dealer codes. All reads
 * and writes go through TMasterData; the page itself keeps only the selected address, the software
 * and its texts. A save button reports its outcome by changing its caption to the OK text or
 * "Exception", and ResetSaveCaptions puts the save caption back when the address or quality is
 * stepped. SetSoftware sets the designation limit and which XML fields are visible. Refresh, or
 * showing the page, reloads the data.
 */
#include "PageSettings.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "MasterData.h"

namespace {

// One character per tap point, indexed by point minus one, so it needs at least POINT_COUNT
// characters.
const QString POINT_CHARACTERS = QStringLiteral("123456789A");
// Limits of the XML code edits and of the quality-export and operator names.
constexpr int CODE_MAX_LENGTH = 8;
constexpr int NAME_MAX_LENGTH = 25;

// Systems whose page shows the XML code group. This is a superset of LoadsXmlCodes, so for WEGOS
// and Volvo the codes can be edited and saved, but switching controllers does not refill them.
bool ShowsXmlCodes(TSoftware software)
{
    return software == pEcaros || software == pVaudisPro || software == pVaudisX || software == pWegos
        || software == pVolvo;
}

// Only these systems read the DMS codes of a controller back into the editor.
bool LoadsXmlCodes(TSoftware software) { return software == pEcaros || software == pVaudisPro || software == pVaudisX; }

QLabel *Tagged(QLabel *label, int tag)
{
    SetTag(label, tag);
    return label;
}

} // namespace

TPageSettings::TPageSettings(TMasterData &masterData, QWidget *parent)
    : QWidget(parent)
    , FMasterData(masterData)
{
    auto *layout = new QGridLayout(this);
    // The point group spans two rows on the left, quality sits above operators on the right, and
    // the XML group runs across the bottom.
    layout->addWidget(CreatePointGroup(), 0, 0, 2, 1);
    layout->addWidget(CreateQualityGroup(), 0, 1);
    layout->addWidget(CreateOperatorGroup(), 1, 1);
    layout->addWidget(CreateXmlGroup(), 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    // The Create* calls above must run first, because these two touch widgets made there; pFile
    // hides the XML group, and the operator group starts hidden.
    SetSoftware(pFile);
    SetExtendedFields(false);
}

QWidget *TPageSettings::CreatePointGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Zapfstellen"), this);
    SetTag(group, 2901);
    auto *layout = new QGridLayout(group);
    auto *down = new QPushButton(QStringLiteral("<"), group);
    auto *up = new QPushButton(QStringLiteral(">"), group);
    // FAddress, FButtonSave and FPointWord are read here with whatever values they have at
    // construction; SetButtonCaptions and SetTexts update the widgets later.
    FAddressLabel = new QLabel(FAddress, group);
    FAddressLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(Tagged(new QLabel(QStringLiteral("KMX Adresse"), group), 2902), 0, 0);
    layout->addWidget(down, 0, 1);
    layout->addWidget(FAddressLabel, 0, 2);
    layout->addWidget(up, 0, 3);
    connect(down, &QPushButton::clicked, this, [this] { StepAddress(-1); });
    connect(up, &QPushButton::clicked, this, [this] { StepAddress(1); });

    QStringList qualities;
    // Each point list offers qualities 1 to 99 in QualityText form.
    for (int q = 1; q <= 99; ++q)
        qualities.append(QualityText(q));
    for (int i = 0; i < POINT_COUNT; ++i) {
        const QChar character = POINT_CHARACTERS.at(i);
        auto *list = new QComboBox(group);
        list->setObjectName(QStringLiteral("ComboBoxProduct") + character);
        list->addItems(qualities);
        auto *save = new QPushButton(FButtonSave, group);
        save->setObjectName(QStringLiteral("ButtonSaveQuality") + character);
        save->installEventFilter(this);
        auto *caption = new QLabel(FPointWord + QLatin1Char(' ') + character, group);
        // Captions are kept in point order so SetTexts can rebuild them by index.
        FPointCaptions.append(caption);
        layout->addWidget(caption, i + 1, 0);
        layout->addWidget(list, i + 1, 1, 1, 2);
        layout->addWidget(save, i + 1, 3);
        // i is captured by value, so each button saves its own 1-based point number i + 1.
        connect(save, &QPushButton::clicked, this, [this, i] { SavePoint(i + 1); });
        // Picking a quality in any point list copies its text into the quality label, so it can be
        // edited in the quality group.
        connect(list, &QComboBox::textActivated, this, [this](const QString &text) { FQualityLabel->setText(text); });
        FPointLists.append(list);
        FPointSaves.append(save);
    }
    return group;
}

QWidget *TPageSettings::CreateQualityGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Produktqualität"), this);
    SetTag(group, 2903);
    auto *layout = new QGridLayout(group);
    // One column; each row's item carries quality, designation and export name in user roles (see
    // ReloadGrid).
    FGrid = new QTableWidget(0, 1, group);
    FGrid->setHorizontalHeaderLabels({ QStringLiteral("Quality") });
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->hide();
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the new row is used; ShowGridRow ignores rows without an item.
    connect(FGrid, &QTableWidget::currentCellChanged, this, [this](int row) { ShowGridRow(row); });

    auto *down = new QPushButton(QStringLiteral("<"), group);
    auto *up = new QPushButton(QStringLiteral(">"), group);
    FQualityLabel = new QLabel(QStringLiteral("001"), group);
    connect(down, &QPushButton::clicked, this, [this] { StepQuality(-1); });
    connect(up, &QPushButton::clicked, this, [this] { StepQuality(1); });
    FDesignation = new QLineEdit(group);
    // Watched so the text at focus-in can be put back if the edit is left empty.
    FDesignation->installEventFilter(this);
    FDesignationHint = new QLabel(group);
    FDesignationHint->setObjectName(QStringLiteral("LabelDesignationHint"));
    FQualityName = new QLineEdit(group);
    FQualityName->setMaxLength(NAME_MAX_LENGTH);
    FQualitySave = new QPushButton(FButtonSave, group);
    FQualitySave->installEventFilter(this);
    connect(FQualitySave, &QPushButton::clicked, this, &TPageSettings::SaveQuality);

    // The product groups: the number ranges are the same everywhere, the
    // names follow the language.
    auto *legend = new QWidget(group);
    auto *legendRows = new QGridLayout(legend);
    legendRows->setContentsMargins(0, 0, 0, 0);
    // The range texts are fixed, while each name gets a language tag so it can follow the
    // language.
    const struct
    {
        const char *Range;
        const char *Name;
        int Tag;
    } groups[] = { { "11-19", "Motoröle", 7080 }, { "21-29", "Getriebeöle", 7090 }, { "31-39", "Servoöle", 7100 },
        { "41-49", "Bremsflüssigkeit", 7110 }, { "51-59", "Klimaanlagenflüssigkeit", 7120 },
        { "61-69", "Motorkühlmittel", 7130 } };
    int row = 0;
    for (const auto &g : groups) {
        legendRows->addWidget(new QLabel(QLatin1String(g.Range), legend), row, 0);
        // row++ moves to the next legend row once the name is placed.
        legendRows->addWidget(Tagged(new QLabel(QString::fromUtf8(g.Name), legend), g.Tag), row++, 1);
    }
    layout->addWidget(FGrid, 0, 0, 6, 1);
    auto *stepper = new QHBoxLayout;
    stepper->addWidget(down);
    stepper->addWidget(FQualityLabel);
    stepper->addWidget(up);
    layout->addLayout(stepper, 0, 1, 1, 2);
    layout->addWidget(Tagged(new QLabel(QStringLiteral("Bezeichnung"), group), 2904), 1, 1);
    layout->addWidget(FDesignation, 1, 2);
    layout->addWidget(FDesignationHint, 2, 2);
    layout->addWidget(Tagged(new QLabel(QStringLiteral("EDV Export Nr/Text"), group), 2905), 3, 1);
    layout->addWidget(FQualityName, 3, 2);
    layout->addWidget(FQualitySave, 4, 2);
    layout->addWidget(legend, 5, 1, 1, 2);
    return group;
}

QWidget *TPageSettings::CreateOperatorGroup()
{
    FOperatorGroup = new QGroupBox(QStringLiteral("Mechaniker"), this);
    FOperatorGroup->setObjectName(QStringLiteral("GroupBoxOperator"));
    SetTag(FOperatorGroup, 2906);
    auto *layout = new QFormLayout(FOperatorGroup);
    FOperatorNumber = new QSpinBox(FOperatorGroup);
    // Operator numbers run from 1 to 999, starting at 1.
    FOperatorNumber->setRange(1, 999);
    FOperatorNumber->setValue(1);
    FOperatorName = new QLineEdit(FOperatorGroup);
    FOperatorName->setMaxLength(NAME_MAX_LENGTH);
    FOperatorSave = new QPushButton(FButtonSave, FOperatorGroup);
    layout->addRow(Tagged(new QLabel(QStringLiteral("Nummer"), FOperatorGroup), 2907), FOperatorNumber);
    layout->addRow(
        Tagged(new QLabel(QStringLiteral("Username (max 25 Zeichen)"), FOperatorGroup), 2908), FOperatorName);
    layout->addRow(FOperatorSave);
    // Changing the number shows that operator's stored name at once.
    connect(FOperatorNumber, &QSpinBox::valueChanged, this, &TPageSettings::ShowOperator);
    connect(FOperatorSave, &QPushButton::clicked, this, &TPageSettings::SaveOperator);
    return FOperatorGroup;
}

QWidget *TPageSettings::CreateXmlGroup()
{
    FXmlGroup = new QGroupBox(QStringLiteral("XML Einstellungen"), this);
    FXmlGroup->setObjectName(QStringLiteral("GroupBoxXMLSettings"));
    SetTag(FXmlGroup, 2350);
    auto *layout = new QHBoxLayout(FXmlGroup);
    // Each code edit is limited to CODE_MAX_LENGTH and preceded by its caption label; the optional
    // out-parameter hands that label back so it can be hidden later.
    auto addEdit = [this, layout](const QString &caption, const QString &text, QLabel **label = nullptr) {
        auto *edit = new QLineEdit(text, FXmlGroup);
        edit->setMaxLength(CODE_MAX_LENGTH);
        auto *captionLabel = new QLabel(caption, FXmlGroup);
        if (label != nullptr)
            *label = captionLabel;
        layout->addWidget(captionLabel);
        layout->addWidget(edit);
        return edit;
    };
    FCountry = addEdit(QStringLiteral("Country"), QStringLiteral("DEU"));
    FRegion = addEdit(QStringLiteral("Region"), QStringLiteral("200"));
    FDealer = addEdit(QStringLiteral("Dealer"), QStringLiteral("12345"));
    FBrand = addEdit(QStringLiteral("Brand"), QStringLiteral("V"), &FBrandLabel);
    FXmlSave = new QPushButton(FButtonSave, FXmlGroup);
    layout->addWidget(FXmlSave);
    connect(FXmlSave, &QPushButton::clicked, this, &TPageSettings::SaveXml);
    return FXmlGroup;
}

void TPageSettings::SetButtonCaptions(const QString &ok, const QString &save)
{
    FButtonOk = ok;
    FButtonSave = save;
    // Every save button is reset, so the new caption shows at once.
    ResetSaveCaptions();
}

void TPageSettings::SetSoftware(TSoftware software)
{
    FSoftware = software;
    const int length = DesignationMaxLength(software);
    FDesignation->setMaxLength(length);
    // The pattern's lowest %n takes the limit: a pattern "max. %1 Zeichen" with limit 20 reads
    // "max. 20 Zeichen".
    FDesignationHint->setText(FHintPattern.arg(length));
    FXmlGroup->setVisible(ShowsXmlCodes(software));
    // Brand and its label appear only for VaudisX, inside a group that must itself be visible.
    FBrand->setVisible(software == pVaudisX);
    FBrandLabel->setVisible(software == pVaudisX);
}

void TPageSettings::SetExtendedFields(bool on) { FOperatorGroup->setVisible(on); }

void TPageSettings::SetTexts(const QString &pointWord, const QString &hintPattern)
{
    FPointWord = pointWord;
    FHintPattern = hintPattern;
    for (int i = 0; i < FPointCaptions.size(); ++i)
        FPointCaptions.at(i)->setText(FPointWord + QLatin1Char(' ') + POINT_CHARACTERS.at(i));
    FDesignationHint->setText(FHintPattern.arg(DesignationMaxLength(FSoftware)));
}

void TPageSettings::Refresh()
{
    ReloadGrid();
    ShowController();
    ShowOperator();
}

void TPageSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Grid and controller are reloaded only while the designation edit is empty, as on first show,
    // so a later show keeps edits in progress; operator names are reread every time.
    if (FDesignation->text().isEmpty()) {
        ReloadGrid();
        ShowController();
    }
    ShowOperator();
}

bool TPageSettings::eventFilter(QObject *watched, QEvent *event)
{
    // Remembers the designation at focus-in, the text to put back if the edit is left empty.
    if (watched == FDesignation && event->type() == QEvent::FocusIn)
        FDesignationOnFocus = FDesignation->text();
    else if (watched == FDesignation && event->type() == QEvent::FocusOut && FDesignation->text().isEmpty())
        FDesignation->setText(FDesignationOnFocus);
    else if (event->type() == QEvent::FocusOut && watched->objectName().startsWith(QStringLiteral("ButtonSaveQuality")))
        static_cast<QPushButton *>(watched)->setText(FButtonSave);
    // Events are never consumed here.
    return QWidget::eventFilter(watched, event);
}

void TPageSettings::ResetSaveCaptions()
{
    for (QPushButton *button : FPointSaves)
        button->setText(FButtonSave);
    FQualitySave->setText(FButtonSave);
    FOperatorSave->setText(FButtonSave);
    FXmlSave->setText(FButtonSave);
}

void TPageSettings::StepAddress(int delta)
{
    ResetSaveCaptions();
    // The global StepAddress, not this member, works out the next address from the current one and
    // the step.
    FAddress = ::StepAddress(FAddress, delta);
    ShowController();
}

void TPageSettings::ShowController()
{
    FAddressLabel->setText(FAddress);
    const int kmx = AddressNumber(FAddress);
    // Keys are 1-based point numbers; only points with a stored quality are set, and the others
    // keep their previous selection.
    const QMap<int, int> qualities = FMasterData.PointQualities(kmx);
    for (auto it = qualities.cbegin(); it != qualities.cend(); ++it)
        FPointLists.at(it.key() - 1)->setCurrentText(QualityText(it.value()));
    // The quality label first follows point 1's list; a valid current grid row then overwrites it
    // with its own quality.
    FQualityLabel->setText(FPointLists.first()->currentText());
    ShowGridRow(FGrid->currentRow());
    if (LoadsXmlCodes(FSoftware)) {
        // The code edits are overwritten only when the controller has stored codes; otherwise they
        // keep their text.
        if (const std::optional<TKmxCodes> codes = FMasterData.KmxCodes(kmx)) {
            FCountry->setText(codes->Country);
            FRegion->setText(codes->Region);
            FDealer->setText(codes->Dealer);
            FBrand->setText(codes->Brand);
        }
    }
}

void TPageSettings::SavePoint(int point)
{
    // point is 1-based, so its list and button sit at index point - 1.
    const bool ok =
        FMasterData.SavePointQuality(AddressNumber(FAddress), point, FPointLists.at(point - 1)->currentText());
    FPointSaves.at(point - 1)->setText(ok ? QStringLiteral("ok") : QStringLiteral("Exception"));
}

void TPageSettings::ReloadGrid()
{
    // Keeps the selected row; no selection (-1) becomes 0.
    const int current = qMax(0, FGrid->currentRow());
    const QList<TQualityNameRow> rows = FMasterData.QualityNames();
    // Signals are off while the rows are rebuilt, so currentCellChanged cannot fire on a
    // half-filled table.
    FGrid->blockSignals(true);
    FGrid->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QTableWidgetItem(QString::number(rows.at(i).Quality));
        item->setData(Qt::UserRole, rows.at(i).Quality);
        item->setData(Qt::UserRole + 1, rows.at(i).Designation);
        item->setData(Qt::UserRole + 2, rows.at(i).Qualityname);
        FGrid->setItem(i, 0, item);
    }
    FGrid->blockSignals(false);
    if (!rows.isEmpty())
        FGrid->setCurrentCell(qMin(current, static_cast<int>(rows.size()) - 1), 0);
}

void TPageSettings::ShowGridRow(int row)
{
    // A negative row or a missing item leaves the editors unchanged.
    const QTableWidgetItem *item = row >= 0 ? FGrid->item(row, 0) : nullptr;
    if (item == nullptr)
        return;
    FQualityLabel->setText(QualityText(item->data(Qt::UserRole).toInt()));
    FDesignation->setText(item->data(Qt::UserRole + 1).toString());
    FQualityName->setText(item->data(Qt::UserRole + 2).toString());
}

void TPageSettings::StepQuality(int delta)
{
    ResetSaveCaptions();
    // Leading zeros are stripped before toInt, so "007" gives 7, and the global StepQuality gives
    // the next number.
    const int quality = WithoutLeadingZeros(FQualityLabel->text()).toInt();
    FQualityLabel->setText(QualityText(::StepQuality(quality, delta)));
}

void TPageSettings::SaveQuality()
{
    switch (FMasterData.SaveQualityName(FQualityLabel->text(), FDesignation->text(), FQualityName->text())) {
    // Nothing was saved: focus goes to the designation edit and the grid is not reloaded.
    case qsDesignationEmpty:
        FDesignation->setFocus();
        return;
    case qsSaved:
        FQualitySave->setText(FButtonOk);
        break;
    case qsFailed:
        FQualitySave->setText(QStringLiteral("Exception"));
        break;
    }
    // Reloaded after success or failure, so the grid shows what is stored.
    ReloadGrid();
}

void TPageSettings::ShowOperator() { FOperatorName->setText(FMasterData.Username(FOperatorNumber->value())); }

void TPageSettings::SaveOperator()
{
    // Saves under the number shown in the spin box.
    FMasterData.SaveUsername(FOperatorNumber->value(), FOperatorName->text());
    FOperatorSave->setText(FButtonOk);
}

void TPageSettings::SaveXml()
{
    // Passed in the order country, region, dealer, brand; the brand text is sent even while its
    // edit is hidden.
    FMasterData.SaveKmxCodes(
        AddressNumber(FAddress), { FCountry->text(), FRegion->text(), FDealer->text(), FBrand->text() });
    FXmlSave->setText(FButtonOk);
}
