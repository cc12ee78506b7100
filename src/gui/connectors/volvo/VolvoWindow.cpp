/*
 * Debug window for the Volvo GDS requests. TestData lays the typed test values over the
 * connector's settings, and Validate, AddOil or MakeToken pass them to the connector. The
 * connector's signals then fill the timestamped log, status line, token, active box, request URL
 * and body, and the response. Each request's status panel turns yellow when sent and lime or red
 * when the connector's callback reports the outcome. Showing and hiding are reported through
 * SetWindowVisible, and the simulation group only emits SimulationRequested, leaving the
 * simulation to whoever receives it.
 */
#include "VolvoWindow.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

#include "ConnectorLogView.h"
#include "VolvoConnector.h"
#include "VolvoRest.h"

namespace {

// Replaces the label's whole style sheet with a background colour, so each call drops the previous
// colour.
void Colour(QLabel *panel, const char *colour)
{
    panel->setStyleSheet(QStringLiteral("background:") + QLatin1String(colour));
}

} // namespace

// Qt::Window makes this a separate top-level window even though it has a parent, and that parent
// still owns and deletes it.
TVolvoWindow::TVolvoWindow(TVolvoConnector &connector, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FConnector(connector)
    , MemoContent(new TConnectorLogView(this))
    , MemoTx(new QPlainTextEdit(this))
    , Memo_RX_Response(new QPlainTextEdit(this))
    , EditStatus(new QLineEdit(this))
    , LabeledEditBaseURL(new QLineEdit(this))
    , CheckBox_REST_MitDebug(new QCheckBox(QStringLiteral("Debug-Anzeige"), this))
    , CheckBox_REST_aktiv(new QCheckBox(QStringLiteral("aktiv"), this))
    , CheckBox_REST_ImmerTrue(new QCheckBox(QStringLiteral("Immer Freigabe"), this))
    , FUsername(new QLineEdit(this))
    , FPassword(new QLineEdit(this))
    , FDealer(new QLineEdit(this))
    , FMarketCode(new QLineEdit(this))
    , FBranch(new QLineEdit(this))
    , FOrder(new QLineEdit(this))
    , FQuantity(new QLineEdit(QStringLiteral("1"), this))
    , FPartoperation(new QLineEdit(this))
    , LabeledEdit_Volvo_Token(new QLineEdit(this))
    , Panel1Status_Val(new QLabel(QStringLiteral("Status"), this))
    , Panel1Status_Add(new QLabel(QStringLiteral("Status"), this))
{
    setWindowTitle(QStringLiteral("VOLVO GDS"));
    FPassword->setEchoMode(QLineEdit::Password);
    FBranch->setObjectName(QStringLiteral("EditBranch"));
    for (QWidget *w : { static_cast<QWidget *>(MemoTx), static_cast<QWidget *>(Memo_RX_Response) })
        static_cast<QPlainTextEdit *>(w)->setReadOnly(true);
    EditStatus->setReadOnly(true);
    LabeledEditBaseURL->setReadOnly(true);
    LabeledEdit_Volvo_Token->setReadOnly(true);
    // The active box is display only; it follows the connector's Active signal.
    CheckBox_REST_aktiv->setEnabled(false);
    // Silver marks a request not yet sent from this window.
    Colour(Panel1Status_Val, "silver");
    Colour(Panel1Status_Add, "silver");

    auto *buttons = new QGridLayout;
    // Creates a button, wires its click to the given callable and places it in the grid. The slot
    // parameter is generic so that lambdas can be passed.
    const auto add = [this, buttons](const QString &caption, int row, int column, auto slot) {
        auto *button = new QPushButton(caption, this);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button, row, column);
    };
    add(QStringLiteral("Validate Repair Order"), 0, 0, [this] { Validate(); });
    buttons->addWidget(Panel1Status_Val, 0, 1);
    add(QStringLiteral("Add Oil Transaction"), 1, 0, [this] { AddOil(); });
    buttons->addWidget(Panel1Status_Add, 1, 1);
    add(QStringLiteral("Make Token"), 2, 0, [this] { MakeToken(); });
    add(QStringLiteral("Copy"), 2, 1,
        [this] { QGuiApplication::clipboard()->setText(LabeledEdit_Volvo_Token->text()); });
    // Clears only the log; the request and response memos keep their text.
    add(QStringLiteral("clr"), 3, 0, [this] { MemoContent->clear(); });
    add(QStringLiteral("VTQ-Simulator"), 3, 1, [this] { emit SimulatorToggleRequested(); });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Username"), FUsername);
    fields->addRow(QStringLiteral("Password"), FPassword);
    fields->addRow(QStringLiteral("Dealer Number"), FDealer);
    fields->addRow(QStringLiteral("GDS Market Code"), FMarketCode);
    fields->addRow(QStringLiteral("Branch"), FBranch);
    fields->addRow(QStringLiteral("Auftrag"), FOrder);
    fields->addRow(QStringLiteral("Menge"), FQuantity);
    fields->addRow(QStringLiteral("Partoperation"), FPartoperation);
    fields->addRow(QStringLiteral("Token"), LabeledEdit_Volvo_Token);
    fields->addRow(QStringLiteral("BaseURL"), LabeledEditBaseURL);
    fields->addRow(QStringLiteral("Status"), EditStatus);
    for (QCheckBox *box : { CheckBox_REST_MitDebug, CheckBox_REST_aktiv, CheckBox_REST_ImmerTrue })
        fields->addRow(QString(), box);

    auto *left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addLayout(fields);
    left->addWidget(CreateSimulationGroup());
    left->addStretch();
    auto *right = new QVBoxLayout;
    // The log gets three times the height of each memo.
    right->addWidget(MemoContent, 3);
    right->addWidget(MemoTx, 1);
    right->addWidget(Memo_RX_Response, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    // Opens at the top-left corner of the desktop.
    resize(1000, 640);
    move(0, 0);

    // toggled fires only on a change, so the connector's debug and Immer Freigabe flags are not
    // set from these boxes until the user clicks them.
    connect(CheckBox_REST_MitDebug, &QCheckBox::toggled, &FConnector, &TVolvoConnector::SetDebug);
    connect(CheckBox_REST_ImmerTrue, &QCheckBox::toggled, &FConnector, &TVolvoConnector::SetImmerFreigabe);
    connect(&FConnector, &TVolvoConnector::MemoContentAdd, this, &TVolvoWindow::AddLine);
    connect(&FConnector, &TVolvoConnector::StatusChanged, EditStatus, &QLineEdit::setText);
    connect(&FConnector, &TVolvoConnector::TokenShown, LabeledEdit_Volvo_Token, &QLineEdit::setText);
    connect(&FConnector, &TVolvoConnector::Active, CheckBox_REST_aktiv, &QCheckBox::setChecked);
    connect(&FConnector, &TVolvoConnector::ResponseShown, Memo_RX_Response, &QPlainTextEdit::setPlainText);
    // The request kind is ignored. The URL lands in the BaseURL field and the body is shown as
    // UTF-8 text.
    connect(&FConnector, &TVolvoConnector::RequestShown, this,
        [this](TValidate_Add_Oil_Type, const QString &url, const QByteArray &body) {
            LabeledEditBaseURL->setText(url);
            MemoTx->setPlainText(QString::fromUtf8(body));
        });
}

// Each show and hide is passed to the connector so it knows whether this window is visible.
void TVolvoWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FConnector.SetWindowVisible(true);
}

void TVolvoWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FConnector.SetWindowVisible(false);
}

// Prefixes the current time with milliseconds, e.g. a line logged at 9:05:03.042 starts with
// "09:05:03:042 " followed by the text.
void TVolvoWindow::AddLine(const QString &text)
{
    MemoContent->AddLine(QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")) + QLatin1Char(' ') + text);
}

// Builds the "Simulation-Thread" group and sets the FSim fields that Simulate reads, so it must
// run in the constructor before any simulation button can be clicked.
QWidget *TVolvoWindow::CreateSimulationGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Simulation-Thread"), this);
    group->setObjectName(QStringLiteral("GroupBoxSimulation"));
    auto *form = new QFormLayout(group);
    const auto edit = [group, form](const QString &caption, const QString &name) {
        auto *field = new QLineEdit(group);
        field->setObjectName(name);
        form->addRow(caption, field);
        return field;
    };
    FSimOrder = edit(QStringLiteral("Auftrag"), QStringLiteral("EditSimAuftrag"));
    FSimQuantity = edit(QStringLiteral("Menge"), QStringLiteral("EditSimMenge"));
    FSimPartoperation = edit(QStringLiteral("Partoperation"), QStringLiteral("EditSimPartoperation"));
    FSimPos = edit(QStringLiteral("Pos"), QStringLiteral("EditSimPos"));
    auto *buttons = new QGridLayout;
    // dispensing and twice are captured by value, so each button keeps its own pair.
    const auto add = [this, group, buttons](const QString &caption, const QString &name, int row, int column,
                         bool dispensing, bool twice) {
        auto *button = new QPushButton(caption, group);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [this, dispensing, twice] { Simulate(dispensing, twice); });
        buttons->addWidget(button, row, column);
    };
    add(QStringLiteral("Validate Repair Order"), QStringLiteral("ButtonSimValidate"), 0, 0, false, false);
    add(QStringLiteral("d"), QStringLiteral("ButtonSimValidateTwice"), 0, 1, false, true);
    add(QStringLiteral("AbgabeTransaction"), QStringLiteral("ButtonSimTransaction"), 1, 0, true, false);
    add(QStringLiteral("d"), QStringLiteral("ButtonSimTransactionTwice"), 1, 1, true, true);
    form->addRow(buttons);
    return group;
}

void TVolvoWindow::Simulate(bool dispensing, bool twice)
{
    // The branch comes from the main form's Branch field, not from the simulation group.
    TSimulation simulation { dispensing, FBranch->text().trimmed(), FSimOrder->text().trimmed(),
        FSimQuantity->text().trimmed(), FSimPartoperation->text().trimmed(), FSimPos->text().trimmed() };
    // A finished dispensing reports 0 l for a quantity that is no number (the
    // order check asks for 1 l then, as the simulator does by itself).
    bool number = false;
    // This check uses the default locale, unlike TestData's C-locale parse, so under a
    // comma-decimal locale "1,5" counts as a number here. The parsed value is discarded; only the
    // flag is used.
    QLocale().toDouble(simulation.Quantity, &number);
    if (dispensing && !number)
        simulation.Quantity = QStringLiteral("0");
    emit SimulationRequested(simulation);
    // The quantity substitution carries over to the second emission, which differs only in the
    // order.
    if (!twice)
        return;
    simulation.Order = QStringLiteral("12345");
    emit SimulationRequested(simulation);
}

TVOLVO_Data TVolvoWindow::TestData() const
{
    // Starts from the connector's settings and overwrites the test members with trimmed text, even
    // when a field is empty. The market code alone falls back to the stored value when left blank.
    TVOLVO_Data d = FConnector.Settings();
    d.Username = FUsername->text().trimmed();
    d.Password = FPassword->text().trimmed();
    d.dealer = FDealer->text().trimmed();
    d.Market_Code = FMarketCode->text().trimmed().isEmpty() ? d.Market_Code : FMarketCode->text().trimmed();
    d.branch = FBranch->text().trimmed();
    d.ordernumber = FOrder->text().trimmed();
    d.partoperation = FPartoperation->text().trimmed();
    bool ok = false;
    // Parsed in the C locale: "2.5" gives 2.5, while "2,5", "abc" or an empty field fail and send
    // 0.0 on to RoundQuantity.
    const double quantity = QLocale::c().toDouble(FQuantity->text().trimmed(), &ok);
    d.quantity = VolvoRest::RoundQuantity(ok ? quantity : 0.0);
    return d;
}

void TVolvoWindow::Validate()
{
    // Yellow marks the request as pending until the callback sets lime on success or red on
    // failure.
    Colour(Panel1Status_Val, "yellow");
    FConnector.Validate_Repair_Order(TestData(), [this](bool ok) { Colour(Panel1Status_Val, ok ? "lime" : "red"); });
}

void TVolvoWindow::AddOil()
{
    Colour(Panel1Status_Add, "yellow");
    FConnector.Add_Oil_Transaction(TestData(), [this](bool ok) { Colour(Panel1Status_Add, ok ? "lime" : "red"); });
}

void TVolvoWindow::MakeToken()
{
    // The callback's result is ignored; the token field is filled only through the connector's
    // TokenShown signal.
    FConnector.MakeToken(TestData(), [](const QString &) {});
}
