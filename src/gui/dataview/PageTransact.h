#pragma once

#include <functional>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class TAppContext;
class TDataExport;
class TDataView;
class TUnitDataImport;

// The Transact tab: the stored dispensings, the mode and range, the manual
// export and the unit data file import. A thin view over TDataView.
class TPageTransact : public QWidget
{
    Q_OBJECT

public:
    using TFileDialog = std::function<QString()>;

    TPageTransact(TAppContext &context, TDataView &view, QWidget *parent = nullptr);

    // The dialogs are replaceable so that the page runs without a user.
    void SetSaveDialog(TFileDialog dialog) { FSaveDialog = std::move(dialog); }
    void SetOpenDialog(TFileDialog dialog) { FOpenDialog = std::move(dialog); }
    void SetUnitDataImport(TUnitDataImport *import) { FImport = import; }
    void SetProgrammstart(std::function<bool()> programmstart) { FProgrammstart = std::move(programmstart); }

    // Column titles of the language in grid order (TDataViewModel::TitleTags).
    void SetTitles(const QStringList &titles);

    QTableView *DBGridData() const { return FGrid; }
    QCheckBox *CheckBoxAktualisierenData() const { return FAutomatic; }
    QDateEdit *DateTimePickerDataStart() const { return FStart; }
    QDateEdit *DateTimePickerDataEnd() const { return FEnd; }
    QPushButton *ButtonExportData() const { return FExport; }
    QCheckBox *CheckBoxHeadline() const { return FHeadline; }
    QComboBox *ComboBoxSeparator() const { return FSeparator; }
    QLabel *LabelImportCounter() const { return FCounter; }
    QProgressBar *ExportProgress() const { return FProgress; }
    TDataExport &Export() const { return *FDataExport; }

public slots:
    // From the software selection: the "Xml" title and the cost-centre column.
    void SetDataGrid(bool xmlTitle, bool costCentre);
    void ButtonExportDataClick();
    void ButtonImportDataFromFileClick();
    void ComboBoxSeparatorExit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildLayout();
    void ApplyColumns();
    void ShowRange(const QDate &start, const QDate &ende, bool automatic);
    void DateChanged();

    TAppContext &FContext;
    TDataView &FView;
    TDataExport *FDataExport = nullptr;
    TUnitDataImport *FImport = nullptr;
    TFileDialog FSaveDialog;
    TFileDialog FOpenDialog;
    std::function<bool()> FProgrammstart = [] { return false; };
    bool FCostCentre = false;
    bool FUpdatingRange = false;

    QTableView *FGrid = nullptr;
    QCheckBox *FAutomatic = nullptr;
    QDateEdit *FStart = nullptr;
    QDateEdit *FEnd = nullptr;
    QPushButton *FExport = nullptr;
    QCheckBox *FHeadline = nullptr;
    QComboBox *FSeparator = nullptr;
    QPushButton *FImportButton = nullptr;
    QLabel *FCounter = nullptr;
    QProgressBar *FProgress = nullptr;
};
