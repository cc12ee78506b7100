/*
 * Ties the file-exchange controls of the System page to their INI keys. The constructor connects
 * buttons and edits, Load fills them, and every write goes through Store, which turns a failed
 * write into WriteFailed. The COSware edits and the Visma option are stored on each change, but
 * only when the programmstart callback returns false, so Load's own setText and setChecked calls
 * during start-up write nothing. The order-file name, data-file name and export folder are stored
 * only by their buttons. Each file-name save refreshes the Autoline CSV preview, which reads the
 * stored keys, not the edits.
 */
#include "FileExchangeSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ExportDirectory.h"

namespace {

// Section and group names as they appear in the INI; the COSware keys live in a section spelt
// COSEWARE.
const QString FILE_SECTION = QStringLiteral("FILE");
const QString ADMINISTRATION = QStringLiteral("Administration");
const QString COSWARE_SECTION = QStringLiteral("COSEWARE");

// The keys of the COSware group with the defaults the export reads them with.
struct TCoswareKey
{
    QString Key;
    QString Default;
};
// Defaults for keys that are absent; Load shows them in the edits, so the edits match what the
// export uses.
const TCoswareKey COSWARE_EXTENSION { QStringLiteral("Extension"), QStringLiteral("korvane") };
const TCoswareKey COSWARE_PREFIX { QStringLiteral("Prefix"), QStringLiteral("$Z") };
const TCoswareKey COSWARE_SUFFIX { QStringLiteral("Suffix"), QStringLiteral("%") };

} // namespace

TFileExchangeSettings::TFileExchangeSettings(const TSystemGroups &groups, const TIniFile &ini,
    TExportDirectory &directory, std::function<TSoftware()> software, std::function<bool()> programmstart,
    QObject *parent)
    : QObject(parent)
    , FGroups(groups)
    , FIni(ini)
    , FDirectory(directory)
    , FSoftware(std::move(software))
    , FProgrammstart(std::move(programmstart))
{
    connect(FGroups.OrderFileSave, &QPushButton::clicked, this, &TFileExchangeSettings::SaveOrderFile);
    connect(FGroups.DataFileSave, &QPushButton::clicked, this, &TFileExchangeSettings::SaveDataFile);
    connect(FGroups.StandardValues, &QPushButton::clicked, this, &TFileExchangeSettings::SetStandardValues);
    connect(FGroups.ExportSave, &QPushButton::clicked, this, &TFileExchangeSettings::SaveExportDirectory);
    connect(FGroups.ExportSelect, &QPushButton::clicked, this, &TFileExchangeSettings::SelectExportDirectory);
    // The Visma option is written as a flag on every toggle, except during start-up, when Load
    // sets the box from the stored value.
    connect(FGroups.VismaOnlyOrderNumbers, &QCheckBox::toggled, this, [this](bool on) {
        if (!FProgrammstart() && !FIni.WriteFlag(QStringLiteral("Visma"), QStringLiteral("Order"), on))
            emit WriteFailed(QStringLiteral("cannot write [Visma] Order"));
    });
    BindCoswareKey(FGroups.CoswareExtension, COSWARE_EXTENSION.Key);
    BindCoswareKey(FGroups.CoswarePrefix, COSWARE_PREFIX.Key);
    BindCoswareKey(FGroups.CoswareSuffix, COSWARE_SUFFIX.Key);
    // The example line follows every edit, start-up included, unlike the stored value.
    connect(FGroups.CoswareExtension, &QLineEdit::textChanged, this,
        [this](const QString &text) { FGroups.CoswareExample->setText(CoswareExample(text.trimmed())); });
}

// The export reads the key for every file, so each change counts at once;
// blanks typed around a value would end up in file names and order fields.
void TFileExchangeSettings::BindCoswareKey(QLineEdit *edit, const QString &key)
{
    connect(edit, &QLineEdit::textChanged, this, [this, key](const QString &text) {
        if (!FProgrammstart())
            Store(COSWARE_SECTION, key, text.trimmed());
    });
}

QString TFileExchangeSettings::CoswareExample(const QString &extension)
{
    // Extension "txt" gives "yyyy_mm_dd_hh_nn_ss_Number.txt"; the date part is shown as a literal
    // pattern and is not filled in.
    return QStringLiteral("yyyy_mm_dd_hh_nn_ss_Number.") + extension;
}

void TFileExchangeSettings::Load()
{
    FGroups.OrderFileEdit->setText(FIni.ReadString(FILE_SECTION, QStringLiteral("Order")));
    FGroups.DataFileEdit->setText(
        FIni.ReadString(FILE_SECTION, QStringLiteral("Data"), QString::fromLatin1(DEFAULT_DATA_FILE)));
    FGroups.VismaOnlyOrderNumbers->setChecked(FIni.ReadFlag(QStringLiteral("Visma"), QStringLiteral("Order")));
    FGroups.ExportEdit->setText(FDirectory.FileExportDirectory());
    // Each edit gets its stored value or the key's default; the textChanged signal this fires is
    // ignored by BindCoswareKey while starting.
    for (const auto &[edit, key] : { std::pair { FGroups.CoswareExtension, COSWARE_EXTENSION },
             std::pair { FGroups.CoswarePrefix, COSWARE_PREFIX }, std::pair { FGroups.CoswareSuffix, COSWARE_SUFFIX } })
        edit->setText(FIni.ReadString(COSWARE_SECTION, key.Key, key.Default));
    // Set here as well because textChanged fires only when the text really changes, so the example
    // would stay empty if the stored extension equalled the edit's current text.
    FGroups.CoswareExample->setText(CoswareExample(FGroups.CoswareExtension->text().trimmed()));
    ShowPreview();
}

// On failure WriteFailed names the section and the key, for example "cannot write [FILE] Order",
// and the edit keeps what the user typed.
bool TFileExchangeSettings::Store(const QString &section, const QString &key, const QString &value)
{
    if (FIni.WriteString(section, key, value))
        return true;
    emit WriteFailed(QStringLiteral("cannot write [") + section + QStringLiteral("] ") + key);
    return false;
}

bool TFileExchangeSettings::SaveOrderFile()
{
    const QString name = FGroups.OrderFileEdit->text().trimmed();
    // A blank or space-only name stores nothing and returns the cursor to the edit.
    if (name.isEmpty()) {
        FGroups.OrderFileEdit->setFocus();
        return false;
    }
    // The edit shows the trimmed name exactly as it is stored.
    FGroups.OrderFileEdit->setText(name);
    const bool ok = Store(FILE_SECTION, QStringLiteral("Order"), name);
    ShowPreview();
    return ok;
}

bool TFileExchangeSettings::SaveDataFile()
{
    const QString name = FGroups.DataFileEdit->text().trimmed();
    if (name.isEmpty()) {
        FGroups.DataFileEdit->setFocus();
        return false;
    }
    FGroups.DataFileEdit->setText(name);
    const bool ok = Store(FILE_SECTION, QStringLiteral("Data"), name);
    ShowPreview();
    return ok;
}

bool TFileExchangeSettings::SetStandardValues()
{
    // Both edits and both keys get the Autoline CSV patterns. The second write is tried even when
    // the first fails, and the result is true only if both succeed.
    FGroups.OrderFileEdit->setText(QString::fromLatin1(CSV_ORDER_FILE));
    FGroups.DataFileEdit->setText(QString::fromLatin1(CSV_DATA_FILE));
    const bool order = Store(FILE_SECTION, QStringLiteral("Order"), QString::fromLatin1(CSV_ORDER_FILE));
    const bool data = Store(FILE_SECTION, QStringLiteral("Data"), QString::fromLatin1(CSV_DATA_FILE));
    ShowPreview();
    return order && data;
}

bool TFileExchangeSettings::SaveExportDirectory()
{
    const QString folder = FGroups.ExportEdit->text().trimmed();
    // Blank input, or a folder that TExportDirectory refuses, stores nothing and puts the cursor
    // back in the edit.
    if (folder.isEmpty() || !FDirectory.SaveExportDirectory(folder)) {
        FGroups.ExportEdit->setFocus();
        return false;
    }
    // Shows the folder as TExportDirectory returns it, which can differ from what was typed.
    FGroups.ExportEdit->setText(FDirectory.FileExportDirectory());
    return true;
}

void TFileExchangeSettings::SelectExportDirectory()
{
    // Browsing starts at the folder in the edit; a cancelled dialog returns an empty string and
    // leaves the edit unchanged.
    const QString folder = QFileDialog::getExistingDirectory(
        FGroups.ExportEdit, QStringLiteral("File directory"), FGroups.ExportEdit->text());
    if (!folder.isEmpty())
        FGroups.ExportEdit->setText(QDir::fromNativeSeparators(folder) + QLatin1Char('/'));
}

QString TFileExchangeSettings::ResolvedName(const QString &pattern, const QString &workshop, const QString &number)
{
    // Every occurrence of each marker is replaced, <company> first:
    // "<company>_FluidTransaction_##.csv" with workshop "12" and number "01" gives
    // "12_FluidTransaction_01.csv".
    QString name = pattern;
    name.replace(QStringLiteral("<company>"), workshop);
    name.replace(QStringLiteral("##"), number);
    return name;
}

void TFileExchangeSettings::ShowPreview()
{
    // The preview exists only for Autoline CSV; any other system clears both labels.
    if (FSoftware() != pAutolineCSV) {
        FGroups.DefaultImportLabel->clear();
        FGroups.DefaultExportLabel->clear();
        return;
    }
    // A missing [Administration] Workshop counts as 0.
    const QString workshop = FIni.ReadString(ADMINISTRATION, QStringLiteral("Workshop"), QStringLiteral("0"));
    FGroups.DefaultImportLabel->setText(
        ResolvedName(FIni.ReadString(FILE_SECTION, QStringLiteral("Order")), workshop, QStringLiteral("##")));
    FGroups.DefaultExportLabel->setText(
        ResolvedName(FIni.ReadString(FILE_SECTION, QStringLiteral("Data"), QString::fromLatin1(DEFAULT_DATA_FILE)),
            workshop, QStringLiteral("01")));
}
