/*
 * Edits, chooses and saves the import folder. The text is normalised to a trailing '/', checked to
 * be an existing directory and passed to the store callback, whose result decides success. After a
 * save the edit shows the normalised path and the save button may take the OK caption.
 */
#include "ImportFolderGroup.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"

namespace {

constexpr int TAG_IMPORT_FOLDER = 2210;
constexpr int TAG_FILE_IMPORT_FOLDER = 2213;

// Trims, turns native separators into '/', and appends one '/' when missing: "C:\Import " becomes
// "C:/Import/", and "C:/Import/" stays unchanged.
QString WithSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

TImportFolderGroup::TImportFolderGroup(TStore store, QWidget *parent)
    : TSystemGroupBox(QStringLiteral("Importverzeichnis"), TAG_IMPORT_FOLDER, QStringLiteral("GroupBoxImportFolder"),
        &TSoftwareProfile::Import, parent)
    , FStore(std::move(store))
    , FLabel(new QLabel(QStringLiteral("Verzeichnis"), this))
    , FEdit(new QLineEdit(this))
    , FSelect(new QPushButton(QStringLiteral("Auswählen"), this))
    , FSave(new QPushButton(QStringLiteral("Speichern"), this))
{
    SetTag(FLabel, 2211);
    SetTag(FSelect, 2212);
    MarkSaveButton(FSave);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(FLabel);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FSelect);
    layout->addWidget(FSave);
    connect(FSelect, &QPushButton::clicked, this, &TImportFolderGroup::SelectFolder);
    connect(FSave, &QPushButton::clicked, this, &TImportFolderGroup::Save);
}

void TImportFolderGroup::SelectFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("File directory"), FEdit->text());
    // A cancelled dialog returns an empty string and leaves the edit as it was.
    if (!folder.isEmpty())
        FEdit->setText(WithSlash(folder));
}

bool TImportFolderGroup::Save()
{
    const QString text = FEdit->text().trimmed();
    if (text.isEmpty() || !QFileInfo(WithSlash(text)).isDir()) {
        FEdit->setFocus();
        return false;
    }
    const QString folder = WithSlash(text);
    // The store may still refuse an existing folder; the edit then keeps the user's text.
    if (!FStore(folder)) {
        FEdit->setFocus();
        return false;
    }
    FEdit->setText(folder);
    if (!FOkCaption.isEmpty())
        FSave->setText(FOkCaption);
    emit ImportFolderSaved(folder);
    return true;
}

void TImportFolderGroup::SetEnabledAll(bool enabled)
{
    FLabel->setEnabled(enabled);
    FEdit->setEnabled(enabled);
    FSelect->setEnabled(enabled);
    FSave->setEnabled(enabled);
}

void TImportFolderGroup::ShowFor(TSoftware software)
{
    TSystemGroupBox::ShowFor(software);
    // Only the tag changes here; the caption follows when the language is next applied to the
    // group.
    SetTag(this, SoftwareProfile(software).ImportAsFileImport ? TAG_FILE_IMPORT_FOLDER : TAG_IMPORT_FOLDER);
}
