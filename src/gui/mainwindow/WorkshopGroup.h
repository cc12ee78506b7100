#pragma once

#include <functional>

#include "IniFile.h"
#include "SystemGroupBox.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The workshop number that the file-based systems put into their data files,
// with the "Extended Fields" option of Autoline XML.
class TWorkshopGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TWorkshopGroup(const TIniFile &ini, std::function<TSoftware()> software, std::function<bool()> programmstart,
        QWidget *parent = nullptr);

    QLabel *Label() const { return FLabel; }
    QLineEdit *Edit() const { return FEdit; }
    QPushButton *OkButton() const { return FOk; }
    QCheckBox *ExtendedFields() const { return FExtended; }
    const QString &Workshopnumber() const { return FWorkshopnumber; }

    void SetOkCaption(const QString &caption) { FOkCaption = caption; }
    // Loads [Administration] Workshop (default "0000") into the edit.
    void LoadWorkshopnumber();
    // Leaving the edit: empty and Autoline XML texts are padded.
    void EditExit();
    // The "ok" button: stores the text.
    bool Store();
    // The selection rule: pad to the system's width.
    void PadForSoftware();
    // "Extended Fields" exists only for Autoline XML.
    void ShowFor(TSoftware software) override;

signals:
    void WorkshopnumberStored(const QString &number);
    void ExtendedFieldsChanged(bool on);
    void WriteFailed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ExtendedFieldsClicked(bool on);

    TIniFile FIni;
    std::function<TSoftware()> FSoftware;
    std::function<bool()> FProgrammstart;
    QLabel *FLabel = nullptr;
    QLineEdit *FEdit = nullptr;
    QPushButton *FOk = nullptr;
    QCheckBox *FExtended = nullptr;
    QString FWorkshopnumber;
    QString FOkCaption;
};
