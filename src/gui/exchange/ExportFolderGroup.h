#pragma once

#include "SystemGroupBox.h"

class QLineEdit;
class QPushButton;
class TExportDirectory;

// "Exportverzeichnis": where the timer exports of Autoline CSV, Maximo/SAP ERP
// and COSware put their files. A folder is stored only when it exists.
class TExportFolderGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TExportFolderGroup(TExportDirectory &directory, QWidget *parent = nullptr);

    QLineEdit *Edit() const { return FEdit; }
    QPushButton *SelectButton() const { return FSelect; }
    QPushButton *SaveButton() const { return FSave; }

    void Load();
    // False (edit focused, nothing stored) unless the folder exists.
    bool SaveExportDirectory();
    void SelectExportDirectory();

private:
    TExportDirectory &FDirectory;
    QLineEdit *FEdit = nullptr;
    QPushButton *FSelect = nullptr;
    QPushButton *FSave = nullptr;
};
