#pragma once

#include <functional>

#include "IniFile.h"
#include "SystemGroupBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Dateinamen": the order-file and data-file names ([FILE] Order/Data) of the
// file-based systems, with "Standard Werte" and the resolved Autoline CSV
// names. The import and the data file read these keys on every use, so a
// stored name takes effect with the next file.
class TFileNamesGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    static constexpr const char *DEFAULT_DATA_FILE = "Transact.txt";
    static constexpr const char *CSV_ORDER_FILE = "<company>_ValidJobs.csv";
    static constexpr const char *CSV_DATA_FILE = "<company>_FluidTransaction_##.csv";

    TFileNamesGroup(const TIniFile &ini, std::function<TSoftware()> software, QWidget *parent = nullptr);

    QLineEdit *OrderFileEdit() const { return FOrderFile; }
    QLineEdit *DataFileEdit() const { return FDataFile; }

    // Fills the edits from the stored keys (first show).
    void Load();
    bool SaveOrderFile();
    bool SaveDataFile();
    // "Standard Werte": the Autoline CSV names, stored at once.
    bool SetStandardValues();
    // The Autoline CSV names with the workshop number filled in ("##" as 01).
    void ShowPreview();
    static QString ResolvedName(const QString &pattern, const QString &workshop, const QString &number);

    void ShowFor(TSoftware software) override;
    // The data file is written only while the transfer is on.
    void SetDataFileEnabled(bool enabled);
    // The Autoline CSV placeholders: "<workshop label> = <company>" and
    // "## = <transaction text> <TransactionNo>".
    void ShowPlaceholders(const QString &workshopLabel, const QString &transactionText);

signals:
    void WriteFailed(const QString &message);

private:
    bool Store(const QString &key, const QString &value);
    bool SaveName(QLineEdit *edit, const QString &key);

    TIniFile FIni;
    std::function<TSoftware()> FSoftware;
    QLabel *FOrderFileLabel = nullptr;
    QLabel *FDataFileLabel = nullptr;
    QLineEdit *FOrderFile = nullptr;
    QLineEdit *FDataFile = nullptr;
    QPushButton *FOrderFileSave = nullptr;
    QPushButton *FDataFileSave = nullptr;
    QPushButton *FStandardValues = nullptr;
    QLabel *FDefaultImport = nullptr;
    QLabel *FDefaultExport = nullptr;
    QLabel *FCompany = nullptr;
    QLabel *FTransaction = nullptr;
};
