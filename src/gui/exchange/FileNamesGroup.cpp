/*
 * Builds the file names group: order and data file names with save buttons, a button that writes
 * the CSV standard names, and labels that preview the names with placeholders filled in. Each save
 * trims the name and stores it in the FILE section through Store, which emits WriteFailed on
 * failure, then refreshes the preview. ShowFor picks the visible rows from the software profile.
 * The preview is filled only while FSoftware returns pAutolineCSV.
 */
#include "FileNamesGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"

namespace {

const QString FILE_SECTION = QStringLiteral("FILE");

// The label gets no text here; ShowPreview or ShowPlaceholders fills it later.
QLabel *NamedLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// Every save button shares this caption and is marked through MarkSaveButton.
QPushButton *SaveButton(const QString &name, QWidget *parent)
{
    auto *save = new QPushButton(QStringLiteral("Speichern"), parent);
    save->setObjectName(name);
    MarkSaveButton(save);
    return save;
}

} // namespace

TFileNamesGroup::TFileNamesGroup(const TIniFile &ini, std::function<TSoftware()> software, QWidget *parent)
    : TSystemGroupBox(
        QStringLiteral("Dateinamen"), 2301, QStringLiteral("GroupBoxFileNames"), &TSoftwareProfile::Files, parent)
    , FIni(ini)
    , FSoftware(std::move(software))
    , FOrderFileLabel(new QLabel(QStringLiteral("Auftragsdatei"), this))
    , FDataFileLabel(new QLabel(QStringLiteral("Datendatei"), this))
    , FOrderFile(new QLineEdit(this))
    , FDataFile(new QLineEdit(QString::fromLatin1(DEFAULT_DATA_FILE), this))
    , FOrderFileSave(SaveButton(QStringLiteral("ButtonSaveOrderFile"), this))
    , FDataFileSave(SaveButton(QStringLiteral("ButtonSaveDataFile"), this))
    , FStandardValues(new QPushButton(QStringLiteral("Standard Werte"), this))
    , FDefaultImport(NamedLabel(QStringLiteral("LabelDefaultImport"), this))
    , FDefaultExport(NamedLabel(QStringLiteral("LabelDefaultExport"), this))
    , FCompany(NamedLabel(QStringLiteral("LabelCompany"), this))
    , FTransaction(new QLabel(this))
{
    SetTag(FOrderFileLabel, 2302);
    SetTag(FDataFileLabel, 2303);
    SetTag(FStandardValues, 2304);
    FOrderFile->setObjectName(QStringLiteral("EditOrderFile"));
    FDataFile->setObjectName(QStringLiteral("EditDataFile"));
    FStandardValues->setObjectName(QStringLiteral("ButtonSetAutomasterCVSdefaultValues"));
    // Rows: 0 order file, 1 its resolved name, 2 data file, 3 its resolved name, 4 the standard
    // button, 5 and 6 the placeholder legend across all three columns.
    auto *files = new QGridLayout(this);
    files->addWidget(FOrderFileLabel, 0, 0);
    files->addWidget(FOrderFile, 0, 1);
    files->addWidget(FOrderFileSave, 0, 2);
    files->addWidget(FDefaultImport, 1, 1, 1, 2);
    files->addWidget(FDataFileLabel, 2, 0);
    files->addWidget(FDataFile, 2, 1);
    files->addWidget(FDataFileSave, 2, 2);
    files->addWidget(FDefaultExport, 3, 1, 1, 2);
    files->addWidget(FStandardValues, 4, 1);
    files->addWidget(FCompany, 5, 0, 1, 3);
    files->addWidget(FTransaction, 6, 0, 1, 3);
    connect(FOrderFileSave, &QPushButton::clicked, this, &TFileNamesGroup::SaveOrderFile);
    connect(FDataFileSave, &QPushButton::clicked, this, &TFileNamesGroup::SaveDataFile);
    connect(FStandardValues, &QPushButton::clicked, this, &TFileNamesGroup::SetStandardValues);
}

void TFileNamesGroup::Load()
{
    // Order has no default, so a missing key shows an empty edit.
    FOrderFile->setText(FIni.ReadString(FILE_SECTION, QStringLiteral("Order")));
    FDataFile->setText(FIni.ReadString(FILE_SECTION, QStringLiteral("Data"), QString::fromLatin1(DEFAULT_DATA_FILE)));
    ShowPreview();
}

bool TFileNamesGroup::Store(const QString &key, const QString &value)
{
    if (FIni.WriteString(FILE_SECTION, key, value))
        return true;
    // The message names the section and key, not the value.
    emit WriteFailed(QStringLiteral("cannot write [") + FILE_SECTION + QStringLiteral("] ") + key);
    return false;
}

bool TFileNamesGroup::SaveName(QLineEdit *edit, const QString &key)
{
    const QString name = edit->text().trimmed();
    // An empty name is refused and focused without writing and without WriteFailed.
    if (name.isEmpty()) {
        edit->setFocus();
        return false;
    }
    // The edit shows exactly the trimmed value that is stored.
    edit->setText(name);
    const bool ok = Store(key, name);
    // The preview reads back from the ini, and it refreshes even when the write failed.
    ShowPreview();
    return ok;
}

bool TFileNamesGroup::SaveOrderFile() { return SaveName(FOrderFile, QStringLiteral("Order")); }

bool TFileNamesGroup::SaveDataFile() { return SaveName(FDataFile, QStringLiteral("Data")); }

bool TFileNamesGroup::SetStandardValues()
{
    // Both edits are set and both keys written even if the first write fails; the result is true
    // only when both writes succeed.
    FOrderFile->setText(QString::fromLatin1(CSV_ORDER_FILE));
    FDataFile->setText(QString::fromLatin1(CSV_DATA_FILE));
    const bool order = Store(QStringLiteral("Order"), QString::fromLatin1(CSV_ORDER_FILE));
    const bool data = Store(QStringLiteral("Data"), QString::fromLatin1(CSV_DATA_FILE));
    ShowPreview();
    return order && data;
}

// Plain text replacement of every occurrence, e.g. "<company>_##.csv" with workshop "12" and
// number "01" gives "12_01.csv". A pattern without placeholders is returned unchanged.
QString TFileNamesGroup::ResolvedName(const QString &pattern, const QString &workshop, const QString &number)
{
    QString name = pattern;
    name.replace(QStringLiteral("<company>"), workshop);
    name.replace(QStringLiteral("##"), number);
    return name;
}

void TFileNamesGroup::ShowPreview()
{
    // For any other software both preview labels are emptied.
    if (FSoftware() != pAutolineCSV) {
        FDefaultImport->clear();
        FDefaultExport->clear();
        return;
    }
    // A missing workshop entry gives "0".
    const QString workshop =
        FIni.ReadString(QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0"));
    // The import name keeps "##" literally, because "##" is passed as the number; the export name
    // uses "01" as its sample number.
    FDefaultImport->setText(
        ResolvedName(FIni.ReadString(FILE_SECTION, QStringLiteral("Order")), workshop, QStringLiteral("##")));
    FDefaultExport->setText(
        ResolvedName(FIni.ReadString(FILE_SECTION, QStringLiteral("Data"), QString::fromLatin1(DEFAULT_DATA_FILE)),
            workshop, QStringLiteral("01")));
}

void TFileNamesGroup::ShowFor(TSoftware software)
{
    // The base class handles the group itself first; the rows are set after it.
    TSystemGroupBox::ShowFor(software);
    const TSoftwareProfile profile = SoftwareProfile(software);
    // The data file row follows profile.DataFileName.
    for (QWidget *w : std::initializer_list<QWidget *> { FDataFileLabel, FDataFile, FDataFileSave })
        w->setVisible(profile.DataFileName);
    // The Autoline CSV names carry placeholders: their defaults and the
    // resolved names are shown with them.
    for (QWidget *w :
        std::initializer_list<QWidget *> { FCompany, FTransaction, FStandardValues, FDefaultImport, FDefaultExport })
        w->setVisible(profile.CompanyLabels);
}

void TFileNamesGroup::SetDataFileEnabled(bool enabled)
{
    // This changes only whether the data row is enabled; whether it is shown stays with ShowFor.
    for (QWidget *w : std::initializer_list<QWidget *> { FDataFileLabel, FDataFile, FDataFileSave })
        w->setEnabled(enabled);
}

void TFileNamesGroup::ShowPlaceholders(const QString &workshopLabel, const QString &transactionText)
{
    // A workshop label "Werkstatt" and transaction text "Nummer" give "Werkstatt = <company>" and
    // "## = Nummer <TransactionNo>".
    FCompany->setText(workshopLabel + QStringLiteral(" = <company>"));
    FTransaction->setText(QStringLiteral("## = ") + transactionText + QStringLiteral(" <TransactionNo>"));
}
