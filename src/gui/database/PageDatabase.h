#pragma once

#include <functional>

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDatabaseBackup;

// The "Database" administration page: backup folder, daily backup, manual
// backup and restore with their progress labels. A thin view over
// TDatabaseBackup.
class TPageDatabase : public QWidget
{
    Q_OBJECT

public:
    TPageDatabase(TDatabaseBackup &backup, const QString &databaseFolder, QWidget *parent = nullptr);

    // Shows [Backup] as read at start; handlers do not write while it runs.
    void LoadSettings();
    // Texts 9040 and 9070 of the current language (dialog title, overwrite question).
    void SetDialogTexts(const QString &title, const QString &overwriteQuestion);
    // The program stores the folder through its settings, which announce it
    // to every view (ShowFolder); a page on its own hands it to the backup.
    void SetFolderSetter(std::function<bool(const QString &)> setter) { FSetFolder = std::move(setter); }
    // A folder stored elsewhere (the web interface): shown, not stored again.
    void ShowFolder(const QString &folder);

    QLineEdit *FolderEdit() const { return FFolder; }
    QCheckBox *DailyBackup() const { return FDaily; }
    QLabel *LastBackupLabel() const { return FLastBackup; }
    QLabel *BackupProgressLabel() const { return FBackupProgress; }
    QLabel *RestoreProgressLabel() const { return FRestoreProgress; }

private:
    void FolderChanged(const QString &text);
    void ChooseFolder();
    void DailyToggled(bool on);
    void BackupNow();
    void RestoreNow();

    TDatabaseBackup &FBackup;
    std::function<bool(const QString &)> FSetFolder;
    QString FDatabaseFolder;
    QString FDialogTitle = QStringLiteral("Datenbank sichern");
    QString FOverwriteQuestion = QStringLiteral("Die Datei existiert bereits. Überschreiben?");
    bool FLoading = false;
    QLineEdit *FFolder = nullptr;
    QPushButton *FChoose = nullptr;
    QCheckBox *FDaily = nullptr;
    QPushButton *FBackupNow = nullptr;
    QPushButton *FRestore = nullptr;
    QLabel *FLastBackup = nullptr;
    QLabel *FBackupProgress = nullptr;
    QLabel *FRestoreProgress = nullptr;
};
