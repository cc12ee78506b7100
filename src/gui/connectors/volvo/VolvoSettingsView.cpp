/*
 * Shows and edits the Volvo GDS connection settings. ShowSettings fills the fields from a
 * TVOLVO_Data. Entered reads the fields back over the connector's current settings, so members
 * with no field here keep their values. Save hands that result to the connector's
 * Protokoll_Volvo_Save and, on success, reloads what the connector holds and captions the button
 * "OK". An event filter puts "Save" back once the button loses focus, so "OK" only marks the
 * latest save.
 */
#include "VolvoSettingsView.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"
#include "VolvoConnector.h"

TVolvoSettingsView::TVolvoSettingsView(TVolvoConnector &connector, QWidget *parent)
    : QWidget(parent)
    , FConnector(connector)
    , Edit_Protokoll_Volvo_URL(new QLineEdit(this))
    , Edit_Protokoll_Volvo_Token_URL(new QLineEdit(this))
    , Edit_Protokoll_Volvo_Username(new QLineEdit(this))
    , Edit_Protokoll_Volvo_Password(new QLineEdit(this))
    , CheckBoxShowPwd2(new QCheckBox(QStringLiteral("anzeigen"), this))
    , Edit_Protokoll_Volvo_Dealer(new QLineEdit(this))
    , LabeledEdit_Protokoll_Volvo_Branch(new QLineEdit(this))
    , LabeledEdit_Protokoll_Volvo_MarketCode(new QLineEdit(this))
    , LabeledEdit_Protokoll_Volvo_DQP(new QLineEdit(this))
    , LabeledEdit_Protokoll_Volvo_Timeout(new QLineEdit(QStringLiteral("5"), this))
    , Button_Protokoll_Volvo_Save(new QPushButton(QStringLiteral("Save"), this))
{
    SetTag(CheckBoxShowPwd2, 6711);
    // QLineEdit also cuts text set through setText to these limits, so a longer stored value shown
    // by ShowSettings is saved back shortened.
    Edit_Protokoll_Volvo_URL->setMaxLength(250);
    Edit_Protokoll_Volvo_Token_URL->setMaxLength(250);
    Edit_Protokoll_Volvo_Username->setMaxLength(100);
    Edit_Protokoll_Volvo_Password->setMaxLength(100);
    Edit_Protokoll_Volvo_Password->setEchoMode(QLineEdit::Password);
    Edit_Protokoll_Volvo_Dealer->setMaxLength(100);
    // Market code and DQP share the same hint on the letters they take.
    const QString hint = QStringLiteral("D=Test   Q=QA    P=Production");
    LabeledEdit_Protokoll_Volvo_MarketCode->setToolTip(hint);
    LabeledEdit_Protokoll_Volvo_DQP->setToolTip(hint);
    Button_Protokoll_Volvo_Save->setObjectName(QStringLiteral("Button_Protokoll_Volvo_Save"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("URL"), Edit_Protokoll_Volvo_URL);
    form->addRow(QStringLiteral("Token-URL"), Edit_Protokoll_Volvo_Token_URL);
    form->addRow(QStringLiteral("Username"), Edit_Protokoll_Volvo_Username);
    form->addRow(QStringLiteral("Password"), Edit_Protokoll_Volvo_Password);
    form->addRow(QString(), CheckBoxShowPwd2);
    form->addRow(QStringLiteral("Dealer"), Edit_Protokoll_Volvo_Dealer);
    form->addRow(QStringLiteral("Branch"), LabeledEdit_Protokoll_Volvo_Branch);
    form->addRow(QStringLiteral("Market-Code"), LabeledEdit_Protokoll_Volvo_MarketCode);
    form->addRow(QStringLiteral("DQP"), LabeledEdit_Protokoll_Volvo_DQP);
    form->addRow(QStringLiteral("Timeout"), LabeledEdit_Protokoll_Volvo_Timeout);
    form->addRow(QString(), Button_Protokoll_Volvo_Save);

    connect(CheckBoxShowPwd2, &QCheckBox::toggled, this, [this](bool show) {
        Edit_Protokoll_Volvo_Password->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    });
    // editingFinished fires on Return or on focus loss and turns e.g. "de" into "DE". Entered
    // takes the text as it stands, so upper-casing happens only through this signal.
    connect(LabeledEdit_Protokoll_Volvo_MarketCode, &QLineEdit::editingFinished, this, [this] {
        LabeledEdit_Protokoll_Volvo_MarketCode->setText(LabeledEdit_Protokoll_Volvo_MarketCode->text().toUpper());
    });
    connect(Button_Protokoll_Volvo_Save, &QPushButton::clicked, this, &TVolvoSettingsView::Save);
    // The caption returns to "Save" when the button loses the focus.
    Button_Protokoll_Volvo_Save->installEventFilter(this);
}

// Only a focus loss of the Save button is acted on. The event is always passed on to the base
// filter, so it is never swallowed here.
bool TVolvoSettingsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Button_Protokoll_Volvo_Save && event->type() == QEvent::FocusOut)
        Button_Protokoll_Volvo_Save->setText(QStringLiteral("Save"));
    return QWidget::eventFilter(watched, event);
}

void TVolvoSettingsView::ShowSettings(const TVOLVO_Data &d)
{
    Edit_Protokoll_Volvo_URL->setText(d.URL);
    Edit_Protokoll_Volvo_Token_URL->setText(d.TOKEN_URL);
    Edit_Protokoll_Volvo_Username->setText(d.Username);
    Edit_Protokoll_Volvo_Password->setText(d.Password);
    Edit_Protokoll_Volvo_Dealer->setText(d.dealer);
    LabeledEdit_Protokoll_Volvo_Branch->setText(d.branch);
    LabeledEdit_Protokoll_Volvo_MarketCode->setText(d.Market_Code);
    LabeledEdit_Protokoll_Volvo_DQP->setText(d.DQP);
    LabeledEdit_Protokoll_Volvo_Timeout->setText(QString::number(d.Timeout));
}

// Starts from the connector's stored settings so members not on this form survive. For the
// timeout, " 7 " gives 7, while "0", "-3", "abc" or an empty field all give 5, the value the field
// starts with.
TVOLVO_Data TVolvoSettingsView::Entered() const
{
    TVOLVO_Data d = FConnector.Settings();
    d.URL = Edit_Protokoll_Volvo_URL->text();
    d.TOKEN_URL = Edit_Protokoll_Volvo_Token_URL->text();
    d.Username = Edit_Protokoll_Volvo_Username->text();
    d.Password = Edit_Protokoll_Volvo_Password->text();
    d.dealer = Edit_Protokoll_Volvo_Dealer->text();
    d.branch = LabeledEdit_Protokoll_Volvo_Branch->text();
    d.Market_Code = LabeledEdit_Protokoll_Volvo_MarketCode->text();
    d.DQP = LabeledEdit_Protokoll_Volvo_DQP->text();
    bool ok = false;
    const int timeout = LabeledEdit_Protokoll_Volvo_Timeout->text().trimmed().toInt(&ok);
    d.Timeout = ok && timeout > 0 ? timeout : 5;
    return d;
}

// If the connector refuses, the typed values and the caption stay as they are. On success the
// fields are refilled from the connector, so they show what it holds afterwards.
void TVolvoSettingsView::Save()
{
    if (FConnector.Protokoll_Volvo_Save(Entered())) {
        ShowSettings(FConnector.Settings());
        Button_Protokoll_Volvo_Save->setText(QStringLiteral("OK"));
    }
}
