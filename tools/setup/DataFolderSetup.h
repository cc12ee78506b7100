#pragma once

#include <QString>
#include <QStringList>

// Lays out a data folder as the installation does: settings/, speech/,
// database/, log/ and backup/, filled from the payload built into the tool;
// "database/file.db" is built from the template script when it is missing.
// Files that exist already are kept, so running it again never destroys a
// workshop's configuration or records; an installed language file only gains
// the texts of a newer program it lacks (the package runs it on every
// upgrade).
class TDataFolderSetup
{
public:
    explicit TDataFolderSetup(const QString &dataFolder);

    bool Run();
    const QStringList &Written() const { return FWritten; }
    const QString &Error() const { return FError; }

private:
    bool CopyPayload(const QString &resourceDir, const QString &targetDir);
    bool AddMissingTexts(const QString &source, const QString &target);
    bool CreateDatabase();

    QString FDataFolder;
    QStringList FWritten;
    QString FError;
};
