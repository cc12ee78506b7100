/*
 * Builds the backup page and forwards its actions to TDatabaseBackup, whose signals drive the
 * progress labels, the last-backup text and the wait cursor. FLoading marks text and check changes
 * made by the code, so FolderChanged and DailyToggled still update enabled states but write no
 * settings back. A backup or restore sets a wait cursor. It is restored at once when the call
 * returns false, otherwise when the matching finished signal arrives.
 */
#include "PageDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "DatabaseBackup.h"
#include "LanguageTags.h"

namespace {

// File-dialog filter for backup files, used both for saving and for opening.
const QString FILTER = QStringLiteral("database (*.bk)");

} // namespace

TPageDatabase::TPageDatabase(TDatabaseBackup &backup, const QString &databaseFolder, QWidget *parent)
    : QWidget(parent)
    , FBackup(backup)
    , FDatabaseFolder(databaseFolder)
{
    auto *layout = new QGridLayout(this);
    FFolder = new QLineEdit(this);
    FChoose = new QPushButton(QStringLiteral("..."), this);
    FDaily = new QCheckBox(QStringLiteral("tägliche Sicherung (Mo..So)"), this);
    FBackupNow = new QPushButton(QStringLiteral("jetzt sichern"), this);
    FRestore = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    SetTag(FDaily, 2952);
    SetTag(FBackupNow, 2953);
    SetTag(FRestore, 2954);
    FLastBackup = new QLabel(this);
    FBackupProgress = new QLabel(this);
    FRestoreProgress = new QLabel(this);
    auto *folderLabel = new QLabel(QStringLiteral("Sicherungsordner"), this);
    SetTag(folderLabel, 2951);
    layout->addWidget(folderLabel, 0, 0);
    layout->addWidget(FFolder, 0, 1);
    layout->addWidget(FChoose, 0, 2);
    layout->addWidget(FDaily, 1, 1);
    layout->addWidget(FBackupNow, 2, 1);
    layout->addWidget(FBackupProgress, 2, 2);
    layout->addWidget(FRestore, 3, 1);
    layout->addWidget(FRestoreProgress, 3, 2);
    layout->addWidget(FLastBackup, 4, 0, 1, 3);
    // The empty row 5 takes all spare height and keeps the controls at the top.
    layout->setRowStretch(5, 1);

    connect(FFolder, &QLineEdit::textChanged, this, &TPageDatabase::FolderChanged);
    connect(FChoose, &QPushButton::clicked, this, &TPageDatabase::ChooseFolder);
    connect(FDaily, &QCheckBox::toggled, this, &TPageDatabase::DailyToggled);
    connect(FBackupNow, &QPushButton::clicked, this, &TPageDatabase::BackupNow);
    connect(FRestore, &QPushButton::clicked, this, &TPageDatabase::RestoreNow);

    connect(&FBackup, &TDatabaseBackup::BackupProgress, FBackupProgress, &QLabel::setText);
    connect(&FBackup, &TDatabaseBackup::RestoreProgress, FRestoreProgress, &QLabel::setText);
    connect(&FBackup, &TDatabaseBackup::ProgressCleared, this, [this] {
        FBackupProgress->clear();
        FRestoreProgress->clear();
    });
    connect(&FBackup, &TDatabaseBackup::BackupInfo, FLastBackup, &QLabel::setText);
    // Restores only when an override cursor is set, so a finished signal without a wait cursor
    // does nothing.
    auto normalCursor = [] {
        if (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
    };
    connect(&FBackup, &TDatabaseBackup::BackupFinished, this, normalCursor);
    connect(&FBackup, &TDatabaseBackup::RestoreFinished, this, normalCursor);
    // Runs once with an empty text, so "backup now" and the daily box start disabled until an
    // existing folder is entered.
    FolderChanged(QString());
}

void TPageDatabase::SetDialogTexts(const QString &title, const QString &overwriteQuestion)
{
    FDialogTitle = title;
    FOverwriteQuestion = overwriteQuestion;
}

void TPageDatabase::LoadSettings()
{
    // setText and setChecked fire FolderChanged and DailyToggled straight away; FLoading makes
    // them only adjust enabled states.
    FLoading = true;
    const TBackupSettings settings = FBackup.LoadSettings();
    FFolder->setText(settings.Path);
    FDaily->setChecked(settings.Active);
    FLastBackup->setText(settings.Message);
    // While the daily backup is active, neither the folder edit nor the chooser can change the
    // folder.
    FFolder->setEnabled(!settings.Active);
    FChoose->setEnabled(!settings.Active);
    FLoading = false;
}

void TPageDatabase::FolderChanged(const QString &text)
{
    // An empty text or a path that is not an existing directory counts as missing; a half-typed
    // path disables both controls until it names a real folder.
    const bool exists = !text.isEmpty() && QFileInfo(text).isDir();
    if (exists && !FLoading) {
        // An installed setter takes precedence over the backup object; its bool result is not used
        // here.
        if (FSetFolder)
            FSetFolder(text);
        else
            FBackup.SetBackupDirectory(text);
    }
    FBackupNow->setEnabled(exists);
    FDaily->setEnabled(exists);
}

void TPageDatabase::ShowFolder(const QString &folder)
{
    // The edit's own text, stored with its slash added, is the same folder:
    // left as typed.
    if (QDir::cleanPath(FFolder->text()) == QDir::cleanPath(folder))
        return;
    FLoading = true;
    FFolder->setText(folder);
    FLoading = false;
}

void TPageDatabase::ChooseFolder()
{
    // Starts in the database folder; a cancelled dialog returns an empty string and nothing
    // changes.
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), FDatabaseFolder);
    if (!folder.isEmpty())
        FFolder->setText(QDir::fromNativeSeparators(folder) + QLatin1Char('/'));
}

void TPageDatabase::DailyToggled(bool on)
{
    FFolder->setEnabled(!on);
    FChoose->setEnabled(!on);
    // The enabled states follow the box even while loading; only the write is skipped.
    if (FLoading)
        return;
    FBackup.SetDailyBackup(on, FFolder->text());
}

void TPageDatabase::BackupNow()
{
    // The folder is joined without a separator, so FDatabaseFolder has to end in one; "D:/db/"
    // proposes "D:/db/backup-" followed by today's date as yyyy-MM-dd.
    const QString proposal =
        FDatabaseFolder + QStringLiteral("backup-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString file =
        QFileDialog::getSaveFileName(this, FDialogTitle, proposal, FILTER, nullptr, QFileDialog::DontConfirmOverwrite);
    if (file.isEmpty())
        return;
    // A name without suffix gets ".bk": "backup-x" becomes "backup-x.bk", and that final name is
    // what is checked for existence.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".bk");
    if (QFileInfo::exists(file)
        && QMessageBox::warning(this, FDialogTitle, FOverwriteQuestion, QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // On failure the cursor comes back here; on success BackupFinished restores it.
    if (!FBackup.DatabaseBackup(file, true))
        QApplication::restoreOverrideCursor();
}

void TPageDatabase::RestoreNow()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), FDatabaseFolder + QStringLiteral("backup"), FILTER);
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // As with the backup: a false result restores the cursor here, otherwise RestoreFinished does.
    if (!FBackup.Restore(file))
        QApplication::restoreOverrideCursor();
}
