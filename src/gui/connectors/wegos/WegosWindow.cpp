/*
 * Builds the WEGOS debug window, where the WEGOS calls are fired by hand with values typed into
 * the edits and their results are logged. The connector's PrintStatus and StatusLabel signals feed
 * the log view and the status label. Every check box toggle pushes the switch states into the
 * connector through ApplySwitches. Showing and hiding the window tell the connector whether it is
 * visible. Each button reads the edits afresh, so nothing typed is kept between calls.
 */
#include "WegosWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "ConnectorLogView.h"
#include "WegosConnector.h"

TWegosWindow::TWegosWindow(TWegosConnector &connector, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FConnector(connector)
    , FLog(new TConnectorLogView(this))
    , FStatus(new QLabel(this))
    , FOrder(new QLineEdit(this))
    , FJob(new QLineEdit(this))
    , FQuality(new QLineEdit(this))
    , FQuantity(new QLineEdit(QStringLiteral("5.00"), this))
    , FOperator(new QLineEdit(this))
    , FSerial(new QLineEdit(this))
    , FOnlineCheck(new QCheckBox(QStringLiteral("Online Check OpenOrders"), this))
    , FCheckResult(new QCheckBox(QStringLiteral("CheckOpenOrders-Result"), this))
    , FOnlineImport(new QCheckBox(QStringLiteral("Online ImportPos"), this))
    , FOnlineOpenOrders(new QCheckBox(QStringLiteral("Online OpenOrders"), this))
    , FImmer(new QCheckBox(QStringLiteral("Immer Freigabe"), this))
{
    setWindowTitle(QStringLiteral("WEGOS"));
    // These defaults are set before the toggled connections below exist, so they reach the
    // connector only once some box is toggled.
    FOnlineCheck->setChecked(true);
    FOnlineImport->setChecked(true);
    FOnlineOpenOrders->setChecked(true);

    auto *buttons = new QGridLayout;
    // Creates each button as a child of the window, sends its clicked signal to the given lambda
    // and places it in the grid; the generic slot parameter lets every call pass its own lambda
    // type.
    const auto add = [this, buttons](const QString &caption, int row, int column, auto slot) {
        auto *button = new QPushButton(caption, this);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button, row, column);
    };
    add(QStringLiteral("OIL_CHECK_OPEN_ORD"), 0, 0, [this] { CheckOpenOrd(); });
    add(QStringLiteral("IMPORT_POS"), 0, 1, [this] { ImportPos(); });
    add(QStringLiteral("OPEN_ORDERS"), 1, 0, [this] { OpenOrders(); });
    add(QStringLiteral("Life Test"), 1, 1, [this] { OpenOrders(); });
    add(QStringLiteral("Thread"), 2, 0, [this] { StartThread(); });
    add(QStringLiteral("clr"), 2, 1, [this] { FLog->clear(); });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Auftrag"), FOrder);
    fields->addRow(QStringLiteral("Job"), FJob);
    fields->addRow(QStringLiteral("Qualit\u00e4t"), FQuality);
    fields->addRow(QStringLiteral("Menge"), FQuantity);
    fields->addRow(QStringLiteral("Bediener"), FOperator);
    fields->addRow(QStringLiteral("Seriennummer"), FSerial);
    // Every box is wired to ApplySwitches, which resends the switches together rather than only
    // the one that changed.
    for (QCheckBox *box : { FOnlineCheck, FCheckResult, FOnlineImport, FOnlineOpenOrders, FImmer }) {
        fields->addRow(QString(), box);
        connect(box, &QCheckBox::toggled, this, &TWegosWindow::ApplySwitches);
    }
    fields->addRow(QStringLiteral("Status"), FStatus);

    auto *left = new QVBoxLayout;
    left->addLayout(buttons);
    left->addLayout(fields);
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(FLog, 1);
    // Opens at 900 by 560 in the top left corner.
    resize(900, 560);
    move(0, 0);
    connect(&FConnector, &TWegosConnector::PrintStatus, FLog, &TConnectorLogView::AddLine);
    connect(&FConnector, &TWegosConnector::StatusLabel, FStatus, &QLabel::setText);
}

void TWegosWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The base handler runs first, then the connector learns the window is visible.
    FConnector.SetDebugWindowVisible(true);
}

void TWegosWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Mirrors showEvent, so the connector sees the window as hidden again.
    FConnector.SetDebugWindowVisible(false);
}

void TWegosWindow::ApplySwitches()
{
    // Copies the current box states into the connector's switches.
    FConnector.SetOnlineCheckOpenOrders(FOnlineCheck->isChecked());
    FConnector.SetCheckOpenOrdersResult(FCheckResult->isChecked());
    FConnector.SetOnlineImportPos(FOnlineImport->isChecked());
    FConnector.SetImmerFreigabe(FImmer->isChecked());
}

void TWegosWindow::CheckOpenOrd()
{
    // Order and job are sent trimmed; the callback logs "CHECK_OPEN_ORD=true" or "=false" once the
    // connector answers.
    FConnector.OIL_CHECK_OPEN_ORD(FOrder->text().trimmed(), FJob->text().trimmed(), [this](bool ok) {
        FLog->AddLine(ok ? QStringLiteral("CHECK_OPEN_ORD=true") : QStringLiteral("CHECK_OPEN_ORD=false"));
    });
}

void TWegosWindow::ImportPos()
{
    // Without an order number nothing is sent and nothing is logged.
    if (FOrder->text().trimmed().isEmpty())
        return;
    TWEGOS_Data data;
    data.VBELN = FOrder->text().trimmed();
    data.JOBNR = FJob->text().trimmed();
    data.POSNR = FQuality->text().trimmed();
    data.MATNR = FQuality->text().trimmed();
    data.PERSNO = FOperator->text().trimmed();
    data.UNIT_ = QStringLiteral("L");
    bool ok = false;
    // Parsed with the C locale, so the decimal separator is a dot whatever the system locale:
    // "7.50" gives 7.5, while an empty or unparsable text such as "abc" leaves ok false and the
    // amount becomes 5.0.
    const double amount = QLocale::c().toDouble(FQuantity->text().trimmed(), &ok);
    data.AMOUNT = ok ? amount : 5.0;
    // The chained assignment gives date, time and order timestamp the same current moment.
    data.Datum = data.Uhrzeit = data.TO_ORDER_DateTime = QDateTime::currentDateTime();
    FConnector.OIL_IMPORT_POS(data, [this](bool booked) {
        FLog->AddLine(QStringLiteral("OIL_IMPORT_POS:Result=") + (booked ? QLatin1Char('1') : QLatin1Char('0')));
    });
}

void TWegosWindow::OpenOrders()
{
    // Clearing first leaves only what the connector prints from now on in the log.
    FLog->clear();
    // The list handed to the callback is dropped.
    FConnector.OIL_OPEN_ORDERS([](const QList<QPair<QString, QString>> &) {});
}

void TWegosWindow::StartThread()
{
    TWegosCheck check;
    check.Requester.Requester.Kind = TRequesterKind::Unit;
    check.Requester.Requester.Point = 1;
    // An empty serial edit falls back to the text "WEGOS".
    check.Requester.Requester.Werknummer =
        FSerial->text().trimmed().isEmpty() ? QStringLiteral("WEGOS") : FSerial->text().trimmed();
    check.Requester.Order = NormalizeOrder(FOrder->text().trimmed());
    check.Quality = FJob->text().trimmed();
    FConnector.CheckOrder(check);
}
