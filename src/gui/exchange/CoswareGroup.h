#pragma once

#include <functional>

#include "IniFile.h"
#include "SystemGroupBox.h"

class QLabel;
class QLineEdit;

// "COSware": the extension, prefix and suffix of the COSware export files
// ([COSEWARE]). The export reads the keys for every file, so each change is
// stored at once, trimmed: blanks typed around a value would end up in file
// names and order fields.
class TCoswareGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TCoswareGroup(const TIniFile &ini, std::function<bool()> programmstart, QWidget *parent = nullptr);

    // Fills the edits from the stored keys; nothing is written back.
    void Load();
    // "yyyy_mm_dd_hh_nn_ss_Number." + the extension, as the group shows it.
    static QString CoswareExample(const QString &extension);

signals:
    void WriteFailed(const QString &message);

private:
    struct TKey
    {
        QLineEdit *Edit = nullptr;
        QString Key;
        QString Default;
    };

    QLineEdit *AddKey(
        const QString &label, int tag, const QString &objectName, const QString &key, const QString &defaultValue);

    TIniFile FIni;
    std::function<bool()> FProgrammstart;
    QList<TKey> FKeys;
    QLabel *FExample = nullptr;
};
