/*
 * A one-row group with an edit, a select button and a save button for the export folder held by
 * TExportDirectory. Load shows the stored folder, saving trims the text and hands it to
 * TExportDirectory, and selecting only fills the edit, so storing stays with the save button.
 */
#include "ExportFolderGroup.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ExportDirectory.h"
#include "LanguageTags.h"

TExportFolderGroup::TExportFolderGroup(TExportDirectory &directory, QWidget *parent)
    : TSystemGroupBox(QStringLiteral("Exportverzeichnis"), 2360, QStringLiteral("GroupBoxExportFolder"),
        &TSoftwareProfile::ExportFolderGroup, parent)
    , FDirectory(directory)
    , FEdit(new QLineEdit(this))
    , FSelect(new QPushButton(QStringLiteral("Auswählen"), this))
    , FSave(new QPushButton(QStringLiteral("Speichern"), this))
{
    FEdit->setObjectName(QStringLiteral("EditFileExportDirectory"));
    SetTag(FSelect, 2212);
    FSave->setObjectName(QStringLiteral("ButtonSaveExportDirectory"));
    MarkSaveButton(FSave);
    auto *row = new QHBoxLayout(this);
    row->addWidget(FEdit, 1);
    row->addWidget(FSelect);
    row->addWidget(FSave);
    connect(FSave, &QPushButton::clicked, this, &TExportFolderGroup::SaveExportDirectory);
    connect(FSelect, &QPushButton::clicked, this, &TExportFolderGroup::SelectExportDirectory);
}

void TExportFolderGroup::Load() { FEdit->setText(FDirectory.FileExportDirectory()); }

bool TExportFolderGroup::SaveExportDirectory()
{
    const QString folder = FEdit->text().trimmed();
    // On an empty text or a refused save, the edit gets focus and keeps the typed text.
    if (folder.isEmpty() || !FDirectory.SaveExportDirectory(folder)) {
        FEdit->setFocus();
        return false;
    }
    // After a save the edit shows the folder as TExportDirectory returns it, which can differ from
    // the typed text.
    FEdit->setText(FDirectory.FileExportDirectory());
    return true;
}

void TExportFolderGroup::SelectExportDirectory()
{
    const QString folder = QFileDialog::getExistingDirectory(FEdit, QStringLiteral("File directory"), FEdit->text());
    // The chosen folder is shown with forward slashes and a trailing '/', e.g. C:\data becomes
    // C:/data/. It is not stored until saved.
    if (!folder.isEmpty())
        FEdit->setText(QDir::fromNativeSeparators(folder) + QLatin1Char('/'));
}
