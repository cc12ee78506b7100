#pragma once

#include <functional>

#include "SystemGroupBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The import folder of the file-based systems: where the DMS drops its order
// files. Saving checks that the folder exists before it is handed to the store
// (the hub, which keeps it and starts the import there at once).
class TImportFolderGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    using TStore = std::function<bool(const QString &folder)>;

    TImportFolderGroup(TStore store, QWidget *parent = nullptr);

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
    // Autoline CSV calls it the file import folder.
    void ShowFor(TSoftware software) override;

signals:
    void ImportFolderSaved(const QString &folder);

private:
    TStore FStore;
    QLabel *FLabel = nullptr;
    QLineEdit *FEdit = nullptr;
    QPushButton *FSelect = nullptr;
    QPushButton *FSave = nullptr;
    QString FOkCaption;
};
