#pragma once

#include <functional>

#include <QObject>

class QLineEdit;

#include "IniFile.h"
#include "Software.h"
#include "SystemGroups.h"

class TExportDirectory;

// The file-exchange settings of the System page: the order-file and data-file
// names ([FILE] Order/Data) with "Standard Werte" and the Autoline CSV
// preview, the Visma option, the export
// folder of the timer exports and the COSware file extension, prefix and
// suffix ([COSEWARE], stored trimmed on every change). The engines read these keys on every use, so
// a stored value takes effect with the next file.
class TFileExchangeSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *DEFAULT_DATA_FILE = "Transact.txt";
    static constexpr const char *CSV_ORDER_FILE = "<company>_ValidJobs.csv";
    static constexpr const char *CSV_DATA_FILE = "<company>_FluidTransaction_##.csv";

    TFileExchangeSettings(const TSystemGroups &groups, const TIniFile &ini, TExportDirectory &directory,
        std::function<TSoftware()> software, std::function<bool()> programmstart, QObject *parent = nullptr);

    // Fills the controls from the stored keys (start of the window).
    void Load();
    bool SaveOrderFile();
    bool SaveDataFile();
    // "Standard Werte": the Autoline CSV names, stored at once.
    bool SetStandardValues();
    // False (edit focused, nothing stored) unless the folder exists.
    bool SaveExportDirectory();
    void SelectExportDirectory();
    // The Autoline CSV names with the workshop number filled in ("##" as 01).
    void ShowPreview();

    // "yyyy_mm_dd_hh_nn_ss_Number." + the extension, as the COSware group shows it.
    static QString CoswareExample(const QString &extension);

    static QString ResolvedName(const QString &pattern, const QString &workshop, const QString &number);

signals:
    void WriteFailed(const QString &message);

private:
    bool Store(const QString &section, const QString &key, const QString &value);
    void BindCoswareKey(QLineEdit *edit, const QString &key);

    TSystemGroups FGroups;
    TIniFile FIni;
    TExportDirectory &FDirectory;
    std::function<TSoftware()> FSoftware;
    std::function<bool()> FProgrammstart;
};
