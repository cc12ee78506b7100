/*
 * Test window for the VaudisX connector. Its buttons send REST GET requests (heartbeat, database
 * diagnostic, order, order list, vehicle), start a diagnostic and an order check, and ask for
 * simulation steps through signals. Replies are written to the log view, and the status label
 * shows "warten..." until a request answers. Check boxes and simulation edits push their state to
 * the connector whenever one changes. Showing and hiding the window tells the connector whether it
 * is visible.
 */
#include "VaudisXWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

#include "ConnectorLogView.h"
#include "VaudisXAnswer.h"
#include "VaudisXConnector.h"
#include "VaudisXRest.h"

namespace {

// Trims the text, turns a comma into a dot and parses with the C locale, so "1,5" and "1.5" both
// give 1.5. Empty or non-numeric text gives the fallback.
double Decimal(const QLineEdit *edit, double fallback)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(edit->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? value : fallback;
}

} // namespace

TVaudisXWindow::TVaudisXWindow(TVaudisXConnector &connector, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FConnector(connector)
    , FLog(new TConnectorLogView(this))
    , LabeledEdit_diagnose(new QLabel(QStringLiteral("..."), this))
    , FOrder(new QLineEdit(this))
    , FQuantity(new QLineEdit(QStringLiteral("1"), this))
    , FPosition(new QLineEdit(QStringLiteral("1"), this))
    , FVehicle(new QLineEdit(this))
    , FAnswerOrder(new QLineEdit(this))
    , FAnswerQuantity(new QLineEdit(this))
    , CheckBox_REST_ImmerTrue(new QCheckBox(QStringLiteral("Immer Freigabe"), this))
    , FJsonString(new QCheckBox(QStringLiteral("JSONstring"), this))
    , FSimulation(new QCheckBox(QStringLiteral("Response simulieren"), this))
    , FSimQualityname(new QLineEdit(this))
    , FSimPos(new QLineEdit(this))
    , FSimQuantity(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("VaudisX"));
    setObjectName(QStringLiteral("FormVaudisX"));
    CheckBox_REST_ImmerTrue->setObjectName(QStringLiteral("CheckBox_REST_ImmerTrue"));
    LabeledEdit_diagnose->setObjectName(QStringLiteral("LabeledEdit_diagnose"));
    FOrder->setObjectName(QStringLiteral("EditOrder"));
    FQuantity->setObjectName(QStringLiteral("EditQuantity"));
    FPosition->setObjectName(QStringLiteral("EditPosition"));
    // Filled only by the connector's OrderShown.
    FAnswerOrder->setReadOnly(true);
    FAnswerQuantity->setReadOnly(true);

    auto *buttons = new QGridLayout;
    // Each button's object name is "Button_" plus its caption, and the click runs the given
    // lambda.
    const auto add = [this, buttons](const QString &caption, int row, int column, auto slot) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QStringLiteral("Button_") + caption);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button, row, column);
    };
    add(QStringLiteral("hearbeat"), 0, 0, [this] { Heartbeat(); });
    add(QStringLiteral("diagnostic"), 0, 1, [this] { DbDiagnostic(); });
    // The trailing space gives this button a caption and object name distinct from the
    // "diagnostic" button above. This one runs the connector's Diagnostic instead of the REST
    // diagnostic.
    add(QStringLiteral("diagnostic "), 0, 2, [this] { Diagnostic(); });
    // ORDER sends the order number, ORDER_LIST sends empty data and VEHICLE sends the vehicle
    // number.
    add(QStringLiteral("OrderData"), 1, 0, [this] { Fetch(VaudisXRequest::ORDER, FOrder->text().trimmed()); });
    add(QStringLiteral("OrderModData"), 1, 1, [this] { Fetch(VaudisXRequest::ORDER_LIST, QString()); });
    add(QStringLiteral("VehicleData"), 1, 2, [this] { Fetch(VaudisXRequest::VEHICLE, FVehicle->text().trimmed()); });
    add(QStringLiteral("CheckOrder"), 2, 0, [this] { CheckOrder(); });
    add(QStringLiteral("clr"), 2, 1, [this] { FLog->clear(); });
    // The window only emits the request; whoever handles the signal switches the simulator.
    add(QStringLiteral("VTQ-Simulator"), 2, 2, [this] { emit SimulatorToggleRequested(); });
    // The simulation steps run elsewhere; the window only emits the step with the order, quantity
    // and position texts.
    add(QStringLiteral("Auftrag:seriell"), 3, 0, [this] { RequestSimulation(SimSerialOrder); });
    add(QStringLiteral("Save:seriell"), 3, 1, [this] { RequestSimulation(SimSerialSave); });
    add(QStringLiteral("Auftrag:LAN"), 3, 2, [this] { RequestSimulation(SimLanOrder); });
    add(QStringLiteral("Freigabe"), 4, 0, [this] { RequestSimulation(SimLanRelease); });
    add(QStringLiteral("Sicherung"), 4, 1, [this] { RequestSimulation(SimLanSave); });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Auftrag"), FOrder);
    fields->addRow(QStringLiteral("Menge"), FQuantity);
    fields->addRow(QStringLiteral("Pos"), FPosition);
    fields->addRow(QStringLiteral("Vehicle"), FVehicle);
    fields->addRow(QStringLiteral("Response Auftrag"), FAnswerOrder);
    fields->addRow(QStringLiteral("Response Menge"), FAnswerQuantity);
    fields->addRow(QStringLiteral("Status"), LabeledEdit_diagnose);

    auto *simulation = new QGroupBox(QStringLiteral("Response-Simulation"), this);
    auto *simLayout = new QFormLayout(simulation);
    simLayout->addRow(FSimulation);
    simLayout->addRow(QStringLiteral("Qualityname"), FSimQualityname);
    simLayout->addRow(QStringLiteral("Pos"), FSimPos);
    simLayout->addRow(QStringLiteral("Menge"), FSimQuantity);

    auto *left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addLayout(fields);
    left->addWidget(CheckBox_REST_ImmerTrue);
    left->addWidget(FJsonString);
    left->addWidget(simulation);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(FLog, 1);
    // Opens at 900 by 600 in the top-left corner of the screen.
    resize(900, 600);
    move(0, 0);

    // ApplySwitches is not called here, so the connector keeps its own switches until the user
    // first changes one. After that, every change sends the whole set at once.
    for (QCheckBox *box : { CheckBox_REST_ImmerTrue, FJsonString, FSimulation })
        connect(box, &QCheckBox::toggled, this, &TVaudisXWindow::ApplySwitches);
    for (QLineEdit *edit : { FSimQualityname, FSimPos, FSimQuantity })
        connect(edit, &QLineEdit::textChanged, this, &TVaudisXWindow::ApplySwitches);
    connect(&FConnector, &TVaudisXConnector::AddStatus, this, &TVaudisXWindow::AddStatus);
    connect(&FConnector, &TVaudisXConnector::OrderShown, this, [this](const QString &order, double quantity, bool ok) {
        FAnswerOrder->setText(order);
        // The quantity is shown in C-locale format with a dot.
        FAnswerQuantity->setText(QLocale::c().toString(quantity));
        SetLabel(ok ? QStringLiteral("ok") : QStringLiteral("Fehler"));
    });
}

void TVaudisXWindow::AddStatus(const QString &text) { FLog->AddLine(text); }

void TVaudisXWindow::SetLabel(const QString &text) { LabeledEdit_diagnose->setText(text); }

void TVaudisXWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The connector learns of the window's visibility only through these two events.
    FConnector.SetWindowVisible(true);
}

void TVaudisXWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FConnector.SetWindowVisible(false);
}

void TVaudisXWindow::ApplySwitches()
{
    FConnector.SetImmerFreigabe(CheckBox_REST_ImmerTrue->isChecked());
    FConnector.SetShowJson(FJsonString->isChecked());
    TVaudisXSimulation simulation;
    simulation.Active = FSimulation->isChecked();
    // Qualityname is trimmed and lower-cased and Pos is trimmed; a quantity that does not parse
    // becomes 0.
    simulation.Qualityname = FSimQualityname->text().trimmed().toLower();
    simulation.Pos = FSimPos->text().trimmed();
    simulation.Quantity = Decimal(FSimQuantity, 0.0);
    FConnector.SetSimulation(simulation);
}

void TVaudisXWindow::Fetch(const QString &object, const QString &data)
{
    SetLabel(QStringLiteral("warten..."));
    // Login(1) supplies the login for the request. A failed reply shows "Fehler:" and the error in
    // the label and logs nothing.
    FConnector.Rest().Get(FConnector.Login(1), object, data, [this](const THttpReply &reply) {
        if (!reply.Ok) {
            SetLabel(QStringLiteral("Fehler:") + reply.Error);
            return;
        }
        bool ok = false;
        // Each dumped line goes to the log. The raw body is added only if JSONstring is ticked
        // when the reply arrives, not when the request was sent.
        const QStringList lines = VaudisXAnswer::Dump(reply.Body, &ok);
        for (const QString &line : lines)
            AddStatus(line);
        if (FJsonString->isChecked())
            AddStatus(QString::fromUtf8(reply.Body));
        SetLabel(ok ? QStringLiteral("ok") : QStringLiteral("Fehler"));
    });
}

void TVaudisXWindow::Heartbeat()
{
    SetLabel(QStringLiteral("warten..."));
    FConnector.Rest().Get(FConnector.Login(1), VaudisXRequest::HEARTBEAT, QString(), [this](const THttpReply &reply) {
        QString data;
        // HeartbeatOk is only called on a successful reply. Otherwise data stays empty and an
        // empty line is logged.
        const bool ok = reply.Ok && VaudisXAnswer::HeartbeatOk(reply.Body, &data);
        AddStatus(data);
        SetLabel(ok ? QStringLiteral("ok") : QStringLiteral("Fehler"));
    });
}

void TVaudisXWindow::DbDiagnostic()
{
    SetLabel(QStringLiteral("warten..."));
    FConnector.Rest().Get(FConnector.Login(1), VaudisXRequest::DIAGNOSTIC, QString(), [this](const THttpReply &reply) {
        QString dbStatus;
        // As with the heartbeat, dbStatus stays empty when the reply failed, and the line is
        // logged anyway.
        const bool ok = reply.Ok && VaudisXAnswer::DbStatusOk(reply.Body, &dbStatus);
        AddStatus(QStringLiteral("dbStatus :") + dbStatus);
        SetLabel(ok ? QStringLiteral("ok") : QStringLiteral("Fehler"));
    });
}

void TVaudisXWindow::Diagnostic()
{
    SetLabel(QStringLiteral("warten..."));
    // The QPointer skips the label update if the window was destroyed before the result arrived.
    FConnector.Diagnostic(FConnector.Connection(), [label = QPointer<TVaudisXWindow>(this)](bool ok) {
        if (label)
            label->SetLabel(ok ? QStringLiteral("ok") : QStringLiteral("Fehler"));
    });
}

void TVaudisXWindow::RequestSimulation(TSimulationStep step)
{
    emit SimulationRequested(step, FOrder->text().trimmed(), FQuantity->text().trimmed(), FPosition->text().trimmed());
}

void TVaudisXWindow::CheckOrder()
{
    TVaudisXCheck check;
    // The check always uses the same requester: kind Unit, point 1, Werknummer "VaudisX".
    check.Requester.Requester.Kind = TRequesterKind::Unit;
    check.Requester.Requester.Point = 1;
    check.Requester.Requester.Werknummer = QStringLiteral("VaudisX");
    check.Requester.Order = NormalizeOrder(FOrder->text().trimmed());
    // The position is passed as typed, without trimming.
    check.Requester.Position = FPosition->text();
    // An empty or non-numeric quantity checks the order for 1.
    check.Quantity = Decimal(FQuantity, 1.0);
    check.VehicleNr = FVehicle->text().trimmed();
    FConnector.CheckOrder(check, FConnector.Login(1));
}
