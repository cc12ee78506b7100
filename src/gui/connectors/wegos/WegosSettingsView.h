/*
 * Declares the form that edits the WEGOS access settings. ShowSettings writes a TWEGOSSettings
 * into the line edits, the timeout spin box and the check boxes, and Entered builds one back from
 * what they hold, so the two mirror each other field by field. The connector is held by reference,
 * not owned, so it must outlive the view.
 */
#pragma once

#include <QWidget>

#include "WegosSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TWegosConnector;

// The WEGOS access settings on the System page: shown from the settings row,
// stored by "Save".
class TWegosSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit TWegosSettingsView(TWegosConnector &connector, QWidget *parent = nullptr);

    void ShowSettings(const TWEGOSSettings &settings);
    TWEGOSSettings Entered() const;
    // Hands out the save button so the owner can reach it; the view keeps the pointer.
    QPushButton *SaveButton() const { return FSave; }

private:
    void Save();

    TWegosConnector &FConnector;
    QLineEdit *EditWEGOS_URL = nullptr;
    QLineEdit *EditWEGOS_Name = nullptr;
    QLineEdit *EditWEGOSUsername = nullptr;
    QLineEdit *EditWEGOSPassword = nullptr;
    QCheckBox *cbShowmWEGOSPwd = nullptr;
    QLineEdit *EditWEGOSsapClient = nullptr;
    QLineEdit *EditWEGOS_URL_SOAP = nullptr;
    QLineEdit *EditWEGOS_URL_WSDL = nullptr;
    QLineEdit *EditQWEGOS_Werksnummer = nullptr;
    QSpinBox *EditWEGOSTmeout = nullptr;
    QCheckBox *cbWEGOSCodeRequest = nullptr;
    QCheckBox *cbWEGOSPreselectionRequest = nullptr;
    QCheckBox *cbWEGOSAllowZeroDispens = nullptr;
    QCheckBox *cbWEGOSTransmit_Pos = nullptr;
    QCheckBox *cbWEGOSTransmitMechanicNo = nullptr;
    QCheckBox *CheckBox_WEGOS_OnlineAktiv = nullptr;
    QPushButton *FSave = nullptr;
};
