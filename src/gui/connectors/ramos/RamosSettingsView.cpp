#include "RamosSettingsView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"
#include "RamosConnector.h"
#include "RamosSettings.h"
#include "SaveButtonCaption.h"

namespace {

constexpr int FIELD_MAX = 100;

} // namespace

// Fills the RAMOS group box with a form of edits for both URLs, user, password, company, branch
// and stock, plus a show-password check box and a save button. ShowStoredValues copies the
// connector's settings into the edits, and Entered reads them back. ButtonRamosSaveClick saves the
// entered values through the connector, reloads the edits and shows OK or emits WriteFailed.
TRamosSettingsView::TRamosSettingsView(QGroupBox *group, TRamosConnector &connector, QObject *parent)
    : QObject(parent)
    , FConnector(connector)
    , FGroup(group)
{
    // A group without a layout gets a form layout. If it already has a different layout, AddEdit
    // and the rows below do not place anything.
    if (!group->layout())
        new QFormLayout(group);
    FOrderUrl = AddEdit(QStringLiteral("Auftrags-URL"), QStringLiteral("EditRamosOrderUrl"), 2240);
    FTransactionUrl = AddEdit(QStringLiteral("Transaktions-URL"), QStringLiteral("EditRamosTransactionUrl"), 2241);
    FUser = AddEdit(QStringLiteral("Benutzer"), QStringLiteral("EditRamosUser"), 2222);
    FPw = AddEdit(QStringLiteral("Passwort"), QStringLiteral("EditRamosPw"), 2223);
    FPw->setEchoMode(QLineEdit::Password);
    FShowPw = new QCheckBox(QStringLiteral("anzeigen"), group);
    SetTag(FShowPw, 6711);
    FShowPw->setObjectName(QStringLiteral("CheckBoxRamosShowPw"));
    // Company, branch and stock have no language tag, so AddEdit's default tag 0 skips SetTag.
    FCompany = AddEdit(QStringLiteral("Company"), QStringLiteral("EditRamosCompany"));
    FBranch = AddEdit(QStringLiteral("Branch"), QStringLiteral("EditRamosBranch"));
    FStock = AddEdit(QStringLiteral("Stock"), QStringLiteral("EditRamosStock"));
    FSave = new QPushButton(QStringLiteral("Speichern"), group);
    FSave->setObjectName(QStringLiteral("ButtonRamosSave"));
    FCaption = new TSaveButtonCaption(FSave);
    // Added after all edits, so the check box and the save button are the last two rows.
    if (auto *form = qobject_cast<QFormLayout *>(group->layout())) {
        form->addRow(QString(), FShowPw);
        form->addRow(QString(), FSave);
    }
    // Ticking shows the password in plain text; unticking masks it again.
    connect(FShowPw, &QCheckBox::toggled, FPw,
        [this](bool show) { FPw->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });
    connect(FSave, &QPushButton::clicked, this, &TRamosSettingsView::ButtonRamosSaveClick);
}

QLineEdit *TRamosSettingsView::AddEdit(const QString &label, const QString &name, int tag)
{
    auto *edit = new QLineEdit(FGroup);
    edit->setObjectName(name);
    // Every edit is limited to 100 characters.
    edit->setMaxLength(FIELD_MAX);
    auto *caption = new QLabel(label, FGroup);
    // Tag 0 means no language tag.
    if (tag != 0)
        SetTag(caption, tag);
    if (auto *form = qobject_cast<QFormLayout *>(FGroup->layout()))
        form->addRow(caption, edit);
    return edit;
}

void TRamosSettingsView::ShowStoredValues()
{
    const TRamosSettings &d = FConnector.RamosSettings();
    FOrderUrl->setText(d.OrderUrl);
    FTransactionUrl->setText(d.TransactionUrl);
    FUser->setText(d.Username);
    FPw->setText(d.Pwd);
    FCompany->setText(d.Company);
    FBranch->setText(d.Branch);
    FStock->setText(d.Stock);
}

TRamosSettings TRamosSettingsView::Entered() const
{
    // The values are passed as typed, without trimming, in the member order of TRamosSettings.
    return { FOrderUrl->text(), FTransactionUrl->text(), FUser->text(), FPw->text(), FCompany->text(), FBranch->text(),
        FStock->text() };
}

void TRamosSettingsView::SetButtonCaptions(const QString &ok, const QString &save) { FCaption->SetCaptions(ok, save); }

void TRamosSettingsView::ButtonRamosSaveClick()
{
    // The edits are reloaded from the connector's settings whether the write succeeded or not.
    const bool written = FConnector.SaveRamosDaten(Entered());
    ShowStoredValues();
    if (written)
        FCaption->ShowSaved();
    else
        emit WriteFailed(QStringLiteral("[Ramos] cannot be written"));
}
