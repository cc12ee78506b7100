/*
 * Declares the RAMOS settings view. The constructor fills the given group box, ShowStoredValues
 * and Entered move values between the connector and the edits, and ButtonRamosSaveClick saves
 * them. The accessors hand out the password edit, the show-password box and the save button.
 */
#pragma once

#include <QObject>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TRamosConnector;
class TSaveButtonCaption;
// Only forward-declared, so callers of Entered need the full definition from RamosSettings.h.
struct TRamosSettings;

// The "RAMOS Web Service" group: both URLs, user, password (masked unless
// "anzeigen" is ticked), company, branch, stock and the save button.
class TRamosSettingsView : public QObject
{
    Q_OBJECT

public:
    TRamosSettingsView(QGroupBox *group, TRamosConnector &connector, QObject *parent = nullptr);

    void ShowStoredValues();
    // The current edit texts, untrimmed.
    TRamosSettings Entered() const;
    void SetButtonCaptions(const QString &ok, const QString &save);
    void ButtonRamosSaveClick();

    QLineEdit *EditRamosPw() const { return FPw; }
    QCheckBox *CheckBoxRamosShowPw() const { return FShowPw; }
    QPushButton *ButtonRamosSave() const { return FSave; }

signals:
    // Emitted when the connector could not write the entered settings.
    void WriteFailed(const QString &message);

private:
    // A tag of 0 leaves the caption without a language tag.
    QLineEdit *AddEdit(const QString &label, const QString &name, int tag = 0);

    TRamosConnector &FConnector;
    QGroupBox *FGroup = nullptr;
    QLineEdit *FOrderUrl = nullptr;
    QLineEdit *FTransactionUrl = nullptr;
    QLineEdit *FUser = nullptr;
    QLineEdit *FPw = nullptr;
    QLineEdit *FCompany = nullptr;
    QLineEdit *FBranch = nullptr;
    QLineEdit *FStock = nullptr;
    QCheckBox *FShowPw = nullptr;
    QPushButton *FSave = nullptr;
    TSaveButtonCaption *FCaption = nullptr;
};
