/*
 * Builds a dashboard page from controller tiles, a LAN unit table, DMS delivery counts, today's
 * dispensings and stock bars. BuildLayout creates the fixed widgets once. ShowControllers and
 * ShowUnits rebuild from TOverviewState on its change signals and every 30 s, so the "since"
 * durations advance. Counts, today's summary and stock come from TReports ready signals; each
 * showing of the page asks TReports to refresh them. Texts come from an optional text source with
 * German fallbacks, and Retranslate redraws everything that uses them.
 */
#include "PageOverview.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "OverviewState.h"
#include "Reports.h"
#include "StockStore.h"
#include "TodaySummary.h"

namespace {

// Controller tiles per grid row: tile 5 (index 4) starts row 1.
constexpr int TILE_COLUMNS = 4;
// Refresh period of the "since" durations in tiles and unit rows.
constexpr int SINCE_REFRESH_MS = 30000;

QGroupBox *Group(const QString &title, int tag, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    SetTag(box, tag);
    return box;
}

QTableWidget *Table(int columns, QWidget *parent)
{
    auto *table = new QTableWidget(0, columns, parent);
    // Read-only tables that select whole rows.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // Each row is the font height plus 6 pixels.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void SetCell(QTableWidget *table, int row, int column, const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    // Vertical centring is always added to the requested horizontal alignment.
    item->setTextAlignment(align | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

// Examples: 45 gives "45 s", 125 gives "2 min", 3725 gives "1 h 2 min" and 90000 gives "1 d 1 h".
// A negative span shows as "0 s".
QString Duration(qint64 secs)
{
    if (secs < 60)
        return QStringLiteral("%1 s").arg(qMax<qint64>(0, secs));
    if (secs < 3600)
        return QStringLiteral("%1 min").arg(secs / 60);
    if (secs < 86400)
        return QStringLiteral("%1 h %2 min").arg(secs / 3600).arg((secs % 3600) / 60);
    return QStringLiteral("%1 d %2 h").arg(secs / 86400).arg((secs % 86400) / 3600);
}

// Two decimals, for example 12.5 gives "12.50 l".
QString Litres(double litres) { return QString::number(litres, 'f', 2) + QStringLiteral(" l"); }

// Text numbers of the delivery states, in the order of TDeliveryState.
constexpr int STATE_TEXT[DELIVERY_STATE_COUNT] = { 3035, 3036, 3037, 3038, 3039, 3040 };
// German fallbacks, indexed like STATE_TEXT.
const char *const STATE_GERMAN[DELIVERY_STATE_COUNT] = { "nicht gesendet", "wartet", "bestätigt", "aufgegeben",
    "Zeile geschrieben", "Zeile offen" };

} // namespace

TPageOverview::TPageOverview(TOverviewState &state, TReports &reports, QWidget *parent)
    : QWidget(parent)
    , FState(state)
    , FReports(reports)
    , FSinceTimer(new QTimer(this))
{
    // The layout must exist first: the FResend connection and Retranslate both use its widgets.
    BuildLayout();
    FSinceTimer->setInterval(SINCE_REFRESH_MS);
    connect(FSinceTimer, &QTimer::timeout, this, &TPageOverview::ShowControllers);
    connect(FSinceTimer, &QTimer::timeout, this, &TPageOverview::ShowUnits);
    FSinceTimer->start();
    connect(&FState, &TOverviewState::ControllerChanged, this, &TPageOverview::ShowControllers);
    connect(&FState, &TOverviewState::UnitsChanged, this, &TPageOverview::ShowUnits);
    connect(&FReports, &TReports::DeliveryCountsReady, this, &TPageOverview::ShowDeliveryCounts);
    connect(&FReports, &TReports::TodayReady, this, &TPageOverview::ShowToday);
    connect(&FReports, &TReports::StockReady, this, &TPageOverview::ShowStock);
    connect(FResend, &QPushButton::clicked, this, &TPageOverview::ResendRequested);
    // Retranslate also draws the tiles, the unit table and the empty counts.
    Retranslate();
    ShowControllers();
    ShowUnits();
}

QString TPageOverview::Text(int number, const char *german) const
{
    // Without a text source the German fallback is used.
    return FText ? FText(number) : QString::fromUtf8(german);
}

void TPageOverview::SetTextSource(TTextSource source)
{
    FText = std::move(source);
    // Switching source redraws every text at once.
    Retranslate();
}

QString TPageOverview::PhaseText(int phase) const
{
    // Any unknown phase shows as idle.
    switch (phase) {
    case ppAsking:
        return Text(3014, "fragt an");
    case ppReleased:
        return Text(3015, "freigegeben");
    case ppDispensing:
        return Text(3016, "zapft");
    case ppFinished:
        return Text(3017, "fertig");
    default:
        return Text(3013, "frei");
    }
}

void TPageOverview::BuildLayout()
{
    auto *heading = new QLabel(QStringLiteral("Übersicht"), this);
    SetTag(heading, 3000);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    QGroupBox *bus = Group(QStringLiteral("Steuerungen"), 3001, this);
    FTiles = new QWidget(bus);
    // ShowControllers empties and refills this grid on every refresh.
    FTileLayout = new QGridLayout(FTiles);
    FTileLayout->setContentsMargins(0, 0, 0, 0);
    auto *busScroll = new QScrollArea(bus);
    busScroll->setWidget(FTiles);
    busScroll->setWidgetResizable(true);
    busScroll->setFrameShape(QFrame::NoFrame);
    (new QVBoxLayout(bus))->addWidget(busScroll);

    QGroupBox *units = Group(QStringLiteral("LAN-Geräte"), 3002, this);
    // Six columns, matching the headers set in Retranslate.
    FUnits = Table(6, units);
    (new QVBoxLayout(units))->addWidget(FUnits);

    QGroupBox *delivery = Group(QStringLiteral("DMS-Übertragung"), 3003, this);
    auto *deliveryLayout = new QVBoxLayout(delivery);
    FSystem = new QLabel(delivery);
    FHealth = new QLabel(delivery);
    FHealth->setWordWrap(true);
    deliveryLayout->addWidget(FSystem);
    deliveryLayout->addWidget(FHealth);
    // Row 0 holds the titles, row s+1 belongs to state s; column 1 is today and column 2 is the
    // total.
    FCountLayout = new QGridLayout;
    auto *todayTitle = new QLabel(QStringLiteral("heute"), delivery);
    SetTag(todayTitle, 3033);
    auto *totalTitle = new QLabel(QStringLiteral("gesamt"), delivery);
    SetTag(totalTitle, 3034);
    FCountLayout->addWidget(todayTitle, 0, 1);
    FCountLayout->addWidget(totalTitle, 0, 2);
    for (int s = 0; s < DELIVERY_STATE_COUNT; ++s) {
        auto *label = new QLabel(QString::fromUtf8(STATE_GERMAN[s]), delivery);
        SetTag(label, STATE_TEXT[s]);
        FCountLabels[s] = label;
        FCountLayout->addWidget(label, s + 1, 0);
        // Buttons are stored at index s*2+today: for state 2, today is index 5 in column 1 and the
        // total is index 4 in column 2.
        for (int today = 1; today >= 0; --today) {
            auto *button = new QPushButton(QStringLiteral("0"), delivery);
            button->setFlat(true);
            const auto state = static_cast<TDeliveryState>(s);
            connect(button, &QPushButton::clicked, this,
                [this, state, today] { emit ShowRecordsRequested(state, today != 0); });
            FCountButtons[s * 2 + today] = button;
            FCountLayout->addWidget(button, s + 1, today ? 1 : 2);
        }
    }
    deliveryLayout->addLayout(FCountLayout);
    FResend = new QPushButton(QStringLiteral("Offene erneut senden"), delivery);
    SetTag(FResend, 3041);
    deliveryLayout->addWidget(FResend);
    deliveryLayout->addStretch();

    QGroupBox *today = Group(QStringLiteral("Heute"), 3004, this);
    auto *todayLayout = new QVBoxLayout(today);
    FTodayTotals = new QLabel(today);
    FToday = Table(3, today);
    auto *lastTitle = new QLabel(QStringLiteral("Letzte Abgaben"), today);
    SetTag(lastTitle, 3053);
    FLast = Table(5, today);
    todayLayout->addWidget(FTodayTotals);
    todayLayout->addWidget(FToday, 1);
    todayLayout->addWidget(lastTitle);
    todayLayout->addWidget(FLast, 2);

    QGroupBox *stock = Group(QStringLiteral("Bestand"), 3005, this);
    auto *stockInner = new QWidget(stock);
    FStockLayout = new QVBoxLayout(stockInner);
    // The stretch comes first; ShowStock inserts rows ahead of it.
    FStockLayout->addStretch();
    auto *stockScroll = new QScrollArea(stock);
    stockScroll->setWidget(stockInner);
    stockScroll->setWidgetResizable(true);
    stockScroll->setFrameShape(QFrame::NoFrame);
    (new QVBoxLayout(stock))->addWidget(stockScroll);

    // Controllers span the top row; units with delivery and today with stock share the rows below,
    // left column wider (3 to 2).
    auto *grid = new QGridLayout;
    grid->addWidget(bus, 0, 0, 1, 2);
    grid->addWidget(units, 1, 0);
    grid->addWidget(delivery, 1, 1);
    grid->addWidget(today, 2, 0);
    grid->addWidget(stock, 2, 1);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(2, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid, 1);
}

void TPageOverview::Retranslate()
{
    FUnits->setHorizontalHeaderLabels({ Text(3020, "Seriennummer"), Text(3021, "Gerät"), Text(3022, "Client-IP"),
        Text(3023, "Letztes Paket"), Text(3024, "Status"), Text(3025, "Anfrage") });
    FToday->setHorizontalHeaderLabels({ Text(3052, "Produkt"), Text(3051, "Liter"), Text(3050, "Abgaben") });
    FLast->setHorizontalHeaderLabels({ Text(3055, "Datum"), Text(3054, "Auftrag"), Text(3052, "Produkt"),
        Text(3057, "Adr./Zapfpunkt"), Text(3051, "Liter") });
    ShowControllers();
    ShowUnits();
    // The last received counts are redrawn so their layout is current after a text change.
    ShowDeliveryCounts(FCounts);
}

void TPageOverview::SetDmsHealth(
    const QString &system, const QDateTime &lastSuccess, const QString &lastError, const QDateTime &lastErrorTime)
{
    FSystem->setText(Text(3030, "System") + QStringLiteral(": ") + system);
    // An invalid last-success time shows as "-".
    QString health = Text(3031, "Letzter Austausch") + QStringLiteral(": ")
        + (lastSuccess.isValid() ? lastSuccess.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QStringLiteral("-"));
    // The error line is added only when there is an error text.
    if (!lastError.isEmpty())
        health += QLatin1Char('\n') + Text(3032, "Letzter Fehler") + QStringLiteral(": ")
            + lastErrorTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ") + lastError;
    FHealth->setText(health);
}

void TPageOverview::ShowControllers()
{
    // Every tile is deleted and the grid rebuilt from scratch, so no tile of a vanished controller
    // survives.
    while (QLayoutItem *item = FTileLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QDateTime now = FState.Now();
    int index = 0;
    for (const TControllerTile &tile : FState.Controllers()) {
        auto *frame = new QFrame(FTiles);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setObjectName(QStringLiteral("Controller") + tile.AddressChar);
        auto *layout = new QVBoxLayout(frame);
        layout->setSpacing(2);
        // Generation 3 gives "KMX III", 2 gives "KMX II", and anything else "KMX".
        const QString generation = tile.Generation == 3 ? QStringLiteral("KMX III")
            : tile.Generation == 2                      ? QStringLiteral("KMX II")
                                                        : QStringLiteral("KMX");
        auto *title = new QLabel(QStringLiteral("<b>%1</b>  %2").arg(tile.AddressChar).arg(generation), frame);
        auto *online = new QLabel(frame);
        online->setObjectName(QStringLiteral("Online"));
        online->setText((tile.Online ? Text(3010, "online") : Text(3011, "offline")) + QLatin1Char(' ')
            + Text(3012, "seit") + QLatin1Char(' ') + Duration(tile.Since.secsTo(now)));
        online->setStyleSheet(tile.Online ? QStringLiteral("color: #007000;") : QStringLiteral("color: #c00000;"));
        layout->addWidget(title);
        layout->addWidget(online);
        for (const TPointTile &point : tile.Points) {
            QString text = QStringLiteral("%1: %2").arg(point.Point).arg(PhaseText(point.Phase));
            // An idle point shows only its number and phase. Others add the order, the position
            // unless it is empty or "0000", and litres while dispensing or finished: for example
            // "2: zapft A1/0003 12.50 l".
            if (point.Phase != ppIdle) {
                text += QLatin1Char(' ') + point.Order;
                if (!point.Position.isEmpty() && point.Position != QLatin1String("0000"))
                    text += QLatin1Char('/') + point.Position;
                if (point.Phase == ppDispensing || point.Phase == ppFinished)
                    text += QLatin1Char(' ') + Litres(point.Liter);
            }
            auto *label = new QLabel(text, frame);
            label->setObjectName(QStringLiteral("Point%1").arg(point.Point));
            layout->addWidget(label);
        }
        layout->addStretch();
        FTileLayout->addWidget(frame, index / TILE_COLUMNS, index % TILE_COLUMNS);
        ++index;
    }
}

void TPageOverview::ShowUnits()
{
    const QList<TUnitTile> units = FState.Units();
    // setRowCount drops surplus rows; setItem replaces the items of the rows kept.
    FUnits->setRowCount(static_cast<int>(units.size()));
    for (int row = 0; row < units.size(); ++row) {
        const TUnitTile &u = units.at(row);
        SetCell(FUnits, row, 0, u.Serial);
        SetCell(FUnits, row, 1, u.UnitNumber, Qt::AlignCenter);
        SetCell(FUnits, row, 2, u.Ip);
        SetCell(FUnits, row, 3,
            u.LastPacket.isValid() ? u.LastPacket.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString());
        SetCell(FUnits, row, 4, u.Online ? Text(3010, "online") : Text(3011, "offline"));
        // The item was just set by SetCell, so it exists.
        FUnits->item(row, 4)->setForeground(u.Online ? QColor(0x00, 0x70, 0x00) : QColor(0xc0, 0x00, 0x00));
        QString request;
        if (!u.RequestState.isEmpty()) {
            // "R" shows as asked; "A" shows as released for verdict "2" and as answered otherwise;
            // any other state shows as closed. An empty state leaves the cell blank.
            const QString state = u.RequestState == QLatin1String("R") ? Text(3026, "angefragt")
                : u.RequestState == QLatin1String("A")
                ? (u.Verdict == QLatin1String("2") ? Text(3015, "freigegeben") : Text(3027, "beantwortet"))
                : Text(3028, "abgeschlossen");
            request = u.Order + QStringLiteral(": ") + state;
        }
        SetCell(FUnits, row, 5, request);
    }
}

QPushButton *TPageOverview::CountButton(TDeliveryState state, bool today) const
{
    // Same index scheme as BuildLayout; an index outside the stored buttons gives null.
    return FCountButtons.value(static_cast<int>(state) * 2 + (today ? 1 : 0));
}

void TPageOverview::ShowDeliveryCounts(const TDeliveryCounts &counts)
{
    // The counts are kept, so Retranslate can redraw them.
    FCounts = counts;
    const bool web = counts.Path == dpWebService;
    for (int s = 0; s < DELIVERY_STATE_COUNT; ++s) {
        // The web-service path shows the states up to dsGivenUp; the other paths show only
        // dsLineWritten and later.
        const bool shown = web ? s <= dsGivenUp : s >= dsLineWritten;
        FCountLabels[s]->setVisible(shown);
        for (int today = 0; today < 2; ++today) {
            QPushButton *button = FCountButtons[s * 2 + today];
            button->setVisible(shown);
            // Today's buttons (index 1) show counts.Today; the others show counts.Total.
            button->setText(QString::number(today ? counts.Today[s] : counts.Total[s]));
            // Records of the data-file states are not marked in the record
            // table, so there is nothing to filter on.
            button->setEnabled(!DeliveryCondition(counts.Software, static_cast<TDeliveryState>(s)).isEmpty());
        }
    }
    // Resending is offered only on the web-service path.
    FResend->setVisible(web);
    // A failed count with a message replaces the health text until the next SetDmsHealth.
    if (!counts.Ok && !counts.Error.isEmpty())
        FHealth->setText(counts.Error);
}

void TPageOverview::ShowToday(const TTodaySummary &summary)
{
    // The litres use two decimals, like the table cells.
    FTodayTotals->setText(QStringLiteral("%1: %2    %3: %4")
                              .arg(Text(3050, "Abgaben"))
                              .arg(summary.Dispensings)
                              .arg(Text(3051, "Liter"), QString::number(summary.Litres, 'f', 2)));
    FToday->setRowCount(static_cast<int>(summary.Products.size()));
    for (int row = 0; row < summary.Products.size(); ++row) {
        const TTodayProduct &p = summary.Products.at(row);
        SetCell(FToday, row, 0, p.Label);
        SetCell(FToday, row, 1, QString::number(p.Litres, 'f', 2), Qt::AlignRight);
        SetCell(FToday, row, 2, QString::number(p.Dispensings), Qt::AlignRight);
    }
    FLast->setRowCount(static_cast<int>(summary.Last.size()));
    for (int row = 0; row < summary.Last.size(); ++row) {
        const TDispensingRecord &r = summary.Last.at(row);
        SetCell(FLast, row, 0,
            r.DispensingDate.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
                + r.DispensingTime.toString(QStringLiteral("hh:mm")));
        SetCell(FLast, row, 1, r.Ordernumber);
        SetCell(FLast, row, 2, r.Productnumber + QLatin1Char(' ') + r.Productname);
        // A KMX value starting with 'L' is shown as is; any other gets its point appended, as in
        // "A/3".
        SetCell(FLast, row, 3,
            r.KMX.startsWith(QLatin1Char('L')) ? r.KMX : r.KMX + QLatin1Char('/') + QString::number(r.POINT));
        SetCell(FLast, row, 4, QString::number(r.Volume, 'f', 2), Qt::AlignRight);
    }
}

void TPageOverview::ShowStock(const TStockResult &stock)
{
    // All previous rows are deleted, and their bar pointers go with FStockBars.
    for (QWidget *row : std::as_const(FStockRows))
        delete row;
    FStockRows.clear();
    FStockBars.clear();
    int at = 0;
    for (const TStockLevel &level : stock.Levels) {
        auto *row = new QWidget(FStockLayout->parentWidget());
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(level.Productnumber + QLatin1Char(' ') + level.Productname, row);
        label->setMinimumWidth(120);
        auto *bar = new QProgressBar(row);
        bar->setObjectName(QStringLiteral("Stock") + level.Productnumber);
        // The bar is full at the larger of the delivered litres and twice the
        // reorder level, so a small remainder is still visible.
        const double full = std::max({ level.Delivered, level.ReorderLevel * 2.0, 1.0 });
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(std::clamp(level.Remaining() / full, 0.0, 1.0) * 1000.0));
        bar->setFormat(QString::number(level.Remaining(), 'f', 1) + QStringLiteral(" l"));
        bar->setProperty("belowReorderLevel", level.BelowReorderLevel());
        bar->setStyleSheet(level.BelowReorderLevel() ? QStringLiteral("QProgressBar::chunk { background: #d02020; }")
                                                     : QStringLiteral("QProgressBar::chunk { background: #2a8a2a; }"));
        bar->setToolTip(Text(3061, "Meldebestand") + QStringLiteral(": ") + QString::number(level.ReorderLevel, 'f', 1)
            + QStringLiteral(" l"));
        rowLayout->addWidget(label);
        rowLayout->addWidget(bar, 1);
        // Rising insert positions keep the levels in order and ahead of the stretch.
        FStockLayout->insertWidget(at++, row);
        FStockRows.append(row);
        FStockBars.insert(level.Productnumber, bar);
    }
}

void TPageOverview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Results arrive later through the ready signals connected in the constructor.
    FReports.RefreshOverview();
}
