/*
 * Declares the System-page panel for the WEGOS access settings. ShowSettings fills the edits,
 * Entered reads them back into a TWEGOSSettings, and Save stores them through the connector.
 * SaveButton exposes the button so that callers can reach it.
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
    // Hands back the fields as typed; normalizing them is left to TWEGOSSettings::Packed when they
    // are saved.
    TWEGOSSettings Entered() const;
    QPushButton *SaveButton() const { return FSave; }

private:
    void Save();

    TWegosConnector &FConnector;
    QLineEdit *EditWEGOS_URL;
    QLineEdit *EditWEGOS_Name;
    QLineEdit *EditWEGOSUsername;
    QLineEdit *EditWEGOSPassword;
    QCheckBox *cbShowmWEGOSPwd;
    QLineEdit *EditWEGOSsapClient;
    QLineEdit *EditWEGOS_URL_SOAP;
    QLineEdit *EditWEGOS_URL_WSDL;
    QLineEdit *EditQWEGOS_Werksnummer;
    QSpinBox *EditWEGOSTmeout;
    QCheckBox *cbWEGOSCodeRequest;
    QCheckBox *cbWEGOSPreselectionRequest;
    QCheckBox *cbWEGOSAllowZeroDispens;
    QCheckBox *cbWEGOSTransmit_Pos;
    QCheckBox *cbWEGOSTransmitMechanicNo;
    QCheckBox *CheckBox_WEGOS_OnlineAktiv;
    QPushButton *FSave;
};
