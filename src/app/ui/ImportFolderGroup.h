#pragma once

#include <QGroupBox>

#include "IniFile.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The import folder of the file-based systems: where the DMS drops its order
// files. Saving checks that the folder exists before anything is stored.
class TImportFolderGroup : public QGroupBox
{
    Q_OBJECT

public:
    TImportFolderGroup(const TIniFile &ini, QWidget *parent = nullptr);

    QLabel *Label() const { return FLabel; }
    QLineEdit *Edit() const { return FEdit; }
    QPushButton *SelectButton() const { return FSelect; }
    QPushButton *SaveButton() const { return FSave; }

    // Caption shown after a successful save (BUTTON_OK).
    void SetOkCaption(const QString &caption) { FOkCaption = caption; }
    // "Speichern": false (edit focused, nothing stored) unless the text names
    // an existing folder; the folder keeps a trailing "/".
    bool Save();
    // "Auswählen": the chosen folder goes into the edit.
    void SelectFolder();
    void SetEnabledAll(bool enabled);

signals:
    void ImportFolderSaved(const QString &folder);
    void WriteFailed(const QString &message);

private:
    TIniFile FIni;
    QLabel *FLabel;
    QLineEdit *FEdit;
    QPushButton *FSelect;
    QPushButton *FSave;
    QString FOkCaption;
};
