/*
 * Shows and edits the WEGOS access settings. ShowSettings fills the fields, both when the
 * connector signals SettingsRead and after a successful save. Entered lays the fields over the
 * connector's current WEGOSSettings. Save passes that result to SaveWEGOStoDB and captions the
 * button "Save ok" until the next ShowSettings resets it. The Aktiv box is display only and
 * follows the connector's OnlineAktiv signal.
 */
#include "WegosSettingsView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "LanguageTags.h"
#include "WegosConnector.h"

// The initial texts, including the SOAP namespace and the WSDL path, show only until the
// connector's settings arrive through ShowSettings.
TWegosSettingsView::TWegosSettingsView(TWegosConnector &connector, QWidget *parent)
    : QWidget(parent)
    , FConnector(connector)
    , EditWEGOS_URL(new QLineEdit(this))
    , EditWEGOS_Name(new QLineEdit(QStringLiteral("Hovenda"), this))
    , EditWEGOSUsername(new QLineEdit(this))
    , EditWEGOSPassword(new QLineEdit(this))
    , cbShowmWEGOSPwd(new QCheckBox(QStringLiteral("anzeigen"), this))
    , EditWEGOSsapClient(new QLineEdit(this))
    , EditWEGOS_URL_SOAP(new QLineEdit(WegosSoap::RFC_NAMESPACE, this))
    , EditWEGOS_URL_WSDL(new QLineEdit(QStringLiteral("/sap/bc/soap/wsdl11?services="), this))
    , EditQWEGOS_Werksnummer(new QLineEdit(this))
    , EditWEGOSTmeout(new QSpinBox(this))
    , cbWEGOSCodeRequest(new QCheckBox(QStringLiteral("Mechaniker Code abfragen"), this))
    , cbWEGOSPreselectionRequest(new QCheckBox(QStringLiteral("Vorwahlmenge abfragen"), this))
    , cbWEGOSAllowZeroDispens(new QCheckBox(QStringLiteral("Vorwahlmenge 0.00 zulassen"), this))
    , cbWEGOSTransmit_Pos(new QCheckBox(QStringLiteral("<Pos> query"), this))
    , cbWEGOSTransmitMechanicNo(new QCheckBox(QString::fromUtf8("<MechanicNo> \xc3\xbc"
                                                                "bertragen"),
          this))
    , CheckBox_WEGOS_OnlineAktiv(new QCheckBox(QStringLiteral("Aktiv"), this))
    , FSave(new QPushButton(QStringLiteral("Save"), this))
{
    EditWEGOS_URL->setToolTip(QStringLiteral("Service-URL"));
    EditWEGOSUsername->setMaxLength(100);
    EditWEGOSPassword->setEchoMode(QLineEdit::Password);
    EditWEGOSsapClient->setToolTip(QStringLiteral("Mandant"));
    EditWEGOS_URL_SOAP->setToolTip(QStringLiteral("Soap-Action"));
    EditQWEGOS_Werksnummer->setToolTip(QStringLiteral("for OPEN_ORDERS only"));
    // QSpinBox clamps to 2..10, also in ShowSettings: a stored timeout of 30 shows as 10 and 0
    // shows as 2, and Entered then saves the clamped value.
    EditWEGOSTmeout->setRange(2, 10);
    EditWEGOSTmeout->setValue(2);
    EditWEGOSTmeout->setToolTip(QStringLiteral("sec"));
    // Both queries start checked until settings are shown.
    cbWEGOSCodeRequest->setChecked(true);
    cbWEGOSPreselectionRequest->setChecked(true);
    // Disabled so the user cannot change it; only OnlineAktiv sets it.
    CheckBox_WEGOS_OnlineAktiv->setEnabled(false);
    CheckBox_WEGOS_OnlineAktiv->setToolTip(QStringLiteral("zeigt die momentane Online-Aktivit\u00e4t an"));
    FSave->setObjectName(QStringLiteral("ButtonSaveWEGOS"));

    // Captions follow the language through their text numbers.
    const auto label = [this](const char *text, int tag) {
        auto *caption = new QLabel(QString::fromUtf8(text), this);
        SetTag(caption, tag);
        return caption;
    };
    SetTag(cbShowmWEGOSPwd, 6711);
    SetTag(cbWEGOSCodeRequest, 6705);
    SetTag(cbWEGOSPreselectionRequest, 6706);
    SetTag(cbWEGOSAllowZeroDispens, 6707);
    SetTag(cbWEGOSTransmitMechanicNo, 6708);
    SetTag(CheckBox_WEGOS_OnlineAktiv, 2602);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("URL"), EditWEGOS_URL);
    form->addRow(label("Name", 6702), EditWEGOS_Name);
    form->addRow(label("Benutzername", 6710), EditWEGOSUsername);
    form->addRow(label("Passwort", 2223), EditWEGOSPassword);
    form->addRow(QString(), cbShowmWEGOSPwd);
    form->addRow(QStringLiteral("SAP-user"), EditWEGOSsapClient);
    form->addRow(QStringLiteral("SOAP"), EditWEGOS_URL_SOAP);
    form->addRow(QStringLiteral("WSDL"), EditWEGOS_URL_WSDL);
    form->addRow(label("Werksnummer", 6700), EditQWEGOS_Werksnummer);
    form->addRow(label("Timeout", 6709), EditWEGOSTmeout);
    // Rows with an empty label keep the checkboxes and the button in the field column.
    for (QCheckBox *box : { cbWEGOSCodeRequest, cbWEGOSPreselectionRequest, cbWEGOSAllowZeroDispens,
             cbWEGOSTransmit_Pos, cbWEGOSTransmitMechanicNo, CheckBox_WEGOS_OnlineAktiv })
        form->addRow(QString(), box);
    form->addRow(QString(), FSave);

    connect(cbShowmWEGOSPwd, &QCheckBox::toggled, this,
        [this](bool show) { EditWEGOSPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });
    connect(FSave, &QPushButton::clicked, this, &TWegosSettingsView::Save);
    // Every SettingsRead refills all fields, so unsaved typing is replaced whenever the connector
    // reads its settings.
    connect(&FConnector, &TWegosConnector::SettingsRead, this, &TWegosSettingsView::ShowSettings);
    connect(&FConnector, &TWegosConnector::OnlineAktiv, CheckBox_WEGOS_OnlineAktiv, &QCheckBox::setChecked);
}

// Also resets the Save caption, so "Save ok" disappears once settings are shown again. The Aktiv
// box is left to OnlineAktiv.
void TWegosSettingsView::ShowSettings(const TWEGOSSettings &s)
{
    EditWEGOS_URL->setText(s.URL);
    EditWEGOS_Name->setText(s.Name);
    EditWEGOSUsername->setText(s.User);
    EditWEGOSPassword->setText(s.Pw);
    EditWEGOSsapClient->setText(s.SAP_CLIENT);
    EditWEGOS_URL_SOAP->setText(s.SOAPAction);
    EditWEGOS_URL_WSDL->setText(s.wsdllocation);
    EditQWEGOS_Werksnummer->setText(s.Werksnummer);
    EditWEGOSTmeout->setValue(s.timeout);
    cbWEGOSCodeRequest->setChecked(s.query_code);
    cbWEGOSPreselectionRequest->setChecked(s.query_quantity);
    cbWEGOSAllowZeroDispens->setChecked(s.allow_zero);
    cbWEGOSTransmit_Pos->setChecked(s.transmit_Pos);
    cbWEGOSTransmitMechanicNo->setChecked(s.SendMechanicNo);
    FSave->setText(QStringLiteral("Save"));
}

// Starts from the connector's current settings so members with no field here keep their values.
// Texts are taken untrimmed, exactly as typed.
TWEGOSSettings TWegosSettingsView::Entered() const
{
    TWEGOSSettings s = FConnector.WEGOSSettings();
    s.URL = EditWEGOS_URL->text();
    s.Name = EditWEGOS_Name->text();
    s.User = EditWEGOSUsername->text();
    s.Pw = EditWEGOSPassword->text();
    s.SAP_CLIENT = EditWEGOSsapClient->text();
    s.SOAPAction = EditWEGOS_URL_SOAP->text();
    s.wsdllocation = EditWEGOS_URL_WSDL->text();
    s.Werksnummer = EditQWEGOS_Werksnummer->text();
    s.timeout = EditWEGOSTmeout->value();
    s.query_code = cbWEGOSCodeRequest->isChecked();
    s.query_quantity = cbWEGOSPreselectionRequest->isChecked();
    s.allow_zero = cbWEGOSAllowZeroDispens->isChecked();
    s.transmit_Pos = cbWEGOSTransmit_Pos->isChecked();
    s.SendMechanicNo = cbWEGOSTransmitMechanicNo->isChecked();
    return s;
}

// If SaveWEGOStoDB fails, nothing changes and the typed values stay. On success the fields are
// refilled from the connector's settings before the caption reads "Save ok", because ShowSettings
// would otherwise reset it to "Save".
void TWegosSettingsView::Save()
{
    if (FConnector.SaveWEGOStoDB(Entered())) {
        ShowSettings(FConnector.WEGOSSettings());
        FSave->setText(QStringLiteral("Save ok"));
    }
}
