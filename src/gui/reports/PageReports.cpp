/*
 * The Reports tab. A query row sets a date range, grouping, dimension and chart type and asks
 * TReports for a report; TReports answers through ReportReady, and the answer is drawn as a chart
 * next to a table that ends in a totals row. FResult holds the last answer and drives redraws and
 * the export buttons. CSV is written on the GUI thread, while PDF is written on a worker thread
 * that FPdfThread marks until FinishExport or the destructor joins and deletes it. A stock box
 * sends deliveries and reorder levels to TReports and lists the deliveries that come back through
 * StockReady.
 */
#include "PageReports.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "ReportChart.h"
#include "ReportCsv.h"
#include "Reports.h"
#include "StockStore.h"

namespace {

// Each helper pairs a German default text with its text number through SetTag.
QLabel *TaggedLabel(const QString &text, int tag, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    SetTag(label, tag);
    return label;
}

QPushButton *TaggedButton(const QString &text, int tag, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    SetTag(button, tag);
    return button;
}

// Read-only table: whole-row single selection, no row numbers, a stretching last column, and rows
// as tall as the font plus 6 pixels.
QTableWidget *Grid(int columns, QWidget *parent)
{
    auto *table = new QTableWidget(0, columns, parent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

// Cells are always centred vertically; only the horizontal alignment varies.
void SetCell(QTableWidget *table, int row, int column, const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

} // namespace

TPageReports::TPageReports(TReports &reports, QWidget *parent)
    : QWidget(parent)
    , FReports(reports)
{
    BuildLayout();
    // The save dialog is held as a function member and ExportCsv and ExportPdf call only that. The
    // default starts in the home directory with the suggested name, and an empty path means the
    // user cancelled.
    FSaveDialog = [this](const QString &suggested, const QString &filter) {
        return QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(suggested), filter);
    };
    connect(FShow, &QPushButton::clicked, this, &TPageReports::ShowReport);
    connect(FCsv, &QPushButton::clicked, this, &TPageReports::ExportCsv);
    connect(FPdf, &QPushButton::clicked, this, &TPageReports::ExportPdf);
    connect(FAddDelivery, &QPushButton::clicked, this, &TPageReports::AddDelivery);
    connect(FDeleteDelivery, &QPushButton::clicked, this, &TPageReports::DeleteDelivery);
    connect(FSaveReorder, &QPushButton::clicked, this, &TPageReports::SaveReorderLevel);
    // A new chart type redraws the last good result without a new query; before the first good
    // report it does nothing.
    connect(FChartType, &QComboBox::currentIndexChanged, this, [this] {
        if (FResult.Ok)
            ShowResult(FResult);
    });
    // ReportReady answers RequestReport, and ShowResult turns the Show button back on.
    connect(&FReports, &TReports::ReportReady, this, &TPageReports::ShowResult);
    connect(&FReports, &TReports::StockReady, this, &TPageReports::ShowStock);
    connect(&FReports, &TReports::StockError, this, [this](const QString &text) { FStockMessage->setText(text); });
    Retranslate();
}

// The worker's lambda captures this, so it must be stopped before the widget goes. Interruption
// makes the progress callback return false, and wait() blocks until the thread ends.
TPageReports::~TPageReports()
{
    if (FPdfThread) {
        FPdfThread->requestInterruption();
        FPdfThread->wait();
        delete FPdfThread;
    }
}

QString TPageReports::Text(int number, const char *german) const
{
    // With a source set, its text is used even when empty; without one, the German literal is
    // decoded as UTF-8.
    return FText ? FText(number) : QString::fromUtf8(german);
}

void TPageReports::SetTextSource(TTextSource source)
{
    FText = std::move(source);
    Retranslate();
}

void TPageReports::BuildLayout()
{
    auto *heading = TaggedLabel(QStringLiteral("Auswertung"), 3100, this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    // From starts on the first of TReports' current month and To on its today, e.g. 17.05.2024
    // gives 01.05.2024 to 17.05.2024.
    const QDate today = FReports.Today();
    FFrom = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    FTo = new QDateEdit(today, this);
    for (QDateEdit *edit : { FFrom, FTo }) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    FGrouping = new QComboBox(this);
    // The combo items start empty and Retranslate names them. Their order is the index that
    // Request casts to TReportGrouping, TReportDimension and the stacked flag.
    FGrouping->addItems({ QString(), QString(), QString() });
    FDimension = new QComboBox(this);
    FDimension->addItems({ QString(), QString(), QString(), QString() });
    FChartType = new QComboBox(this);
    FChartType->addItems({ QString(), QString() });
    FShow = TaggedButton(QStringLiteral("Anzeigen"), 3115, this);
    FCsv = TaggedButton(QStringLiteral("CSV exportieren"), 3116, this);
    FPdf = TaggedButton(QStringLiteral("PDF exportieren"), 3117, this);
    FCsv->setEnabled(false);
    FPdf->setEnabled(false);
    FProgress = new QProgressBar(this);
    FProgress->setVisible(false);

    auto *query = new QHBoxLayout;
    query->addWidget(TaggedLabel(QStringLiteral("von"), 3101, this));
    query->addWidget(FFrom);
    query->addWidget(TaggedLabel(QStringLiteral("bis"), 3102, this));
    query->addWidget(FTo);
    query->addSpacing(12);
    query->addWidget(TaggedLabel(QStringLiteral("Gruppierung"), 3103, this));
    query->addWidget(FGrouping);
    query->addWidget(TaggedLabel(QStringLiteral("Dimension"), 3107, this));
    query->addWidget(FDimension);
    query->addWidget(TaggedLabel(QStringLiteral("Diagramm"), 3112, this));
    query->addWidget(FChartType);
    query->addWidget(FShow);
    query->addStretch();
    auto *exports = new QHBoxLayout;
    exports->addWidget(FCsv);
    exports->addWidget(FPdf);
    exports->addWidget(FProgress, 1);
    exports->addStretch();

    FChart = new QChart;
    FChart->setAnimationOptions(QChart::NoAnimation);
    FChartView = new QChartView(FChart, this);
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setMinimumHeight(180);
    FTable = Grid(4, this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(FChartView);
    split->addWidget(FTable);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({ 600, 400 });

    auto *stock = new QGroupBox(QStringLiteral("Lieferungen und Meldebestand"), this);
    SetTag(stock, 3130);
    FDeliveryProduct = new QLineEdit(stock);
    // With mask "900" the first digit is required and two more are optional, so product numbers
    // have one to three digits.
    FDeliveryProduct->setMaxLength(3);
    FDeliveryProduct->setInputMask(QStringLiteral("900"));
    FDeliveryDate = new QDateEdit(today, stock);
    FDeliveryDate->setCalendarPopup(true);
    FDeliveryDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    FDeliveryLitres = new QDoubleSpinBox(stock);
    FDeliveryLitres->setRange(0.0, 1e6);
    FDeliveryLitres->setDecimals(1);
    FDeliveryNote = new QLineEdit(stock);
    FDeliveryNote->setMaxLength(100);
    FAddDelivery = TaggedButton(QStringLiteral("Lieferung eintragen"), 3135, stock);
    FDeleteDelivery = TaggedButton(QStringLiteral("Lieferung löschen"), 3136, stock);
    FDeliveries = Grid(4, stock);
    FReorderProduct = new QLineEdit(stock);
    FReorderProduct->setInputMask(QStringLiteral("900"));
    FReorderLitres = new QDoubleSpinBox(stock);
    FReorderLitres->setRange(0.0, 1e6);
    FReorderLitres->setDecimals(1);
    FSaveReorder = TaggedButton(QStringLiteral("Meldebestand speichern"), 3137, stock);
    FStockMessage = new QLabel(stock);
    FStockMessage->setStyleSheet(QStringLiteral("color: #c00000;"));

    auto *entry = new QGridLayout;
    entry->addWidget(TaggedLabel(QStringLiteral("Produkt Nr."), 3131, stock), 0, 0);
    entry->addWidget(FDeliveryProduct, 0, 1);
    entry->addWidget(TaggedLabel(QStringLiteral("Lieferdatum"), 3132, stock), 0, 2);
    entry->addWidget(FDeliveryDate, 0, 3);
    entry->addWidget(TaggedLabel(QStringLiteral("Liter"), 3133, stock), 0, 4);
    entry->addWidget(FDeliveryLitres, 0, 5);
    entry->addWidget(TaggedLabel(QStringLiteral("Notiz"), 3134, stock), 0, 6);
    entry->addWidget(FDeliveryNote, 0, 7);
    entry->addWidget(FAddDelivery, 0, 8);
    entry->addWidget(TaggedLabel(QStringLiteral("Produkt Nr."), 3131, stock), 1, 0);
    entry->addWidget(FReorderProduct, 1, 1);
    // Spanning columns 2 to 4 puts the reorder spin box in column 5, under the delivery litres
    // box.
    entry->addWidget(TaggedLabel(QStringLiteral("Meldebestand (Liter)"), 3138, stock), 1, 2, 1, 3);
    entry->addWidget(FReorderLitres, 1, 5);
    entry->addWidget(FSaveReorder, 1, 8);
    entry->setColumnStretch(7, 1);
    auto *stockLayout = new QVBoxLayout(stock);
    stockLayout->addLayout(entry);
    auto *deliveriesRow = new QHBoxLayout;
    deliveriesRow->addWidget(FDeliveries, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(FDeleteDelivery);
    side->addWidget(FStockMessage);
    side->addStretch();
    deliveriesRow->addLayout(side);
    stockLayout->addLayout(deliveriesRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(query);
    layout->addLayout(exports);
    layout->addWidget(split, 3);
    layout->addWidget(stock, 2);
}

void TPageReports::Retranslate()
{
    // This only renames items that already exist; surplus texts are dropped and no items are
    // added.
    const auto setItems = [](QComboBox *box, const QStringList &texts) {
        for (int i = 0; i < texts.size() && i < box->count(); ++i)
            box->setItemText(i, texts.at(i));
    };
    setItems(FGrouping, { Text(3104, "Tag"), Text(3105, "Woche"), Text(3106, "Monat") });
    setItems(FDimension,
        { Text(3108, "Produkt"), Text(3109, "Bediener"), Text(3110, "Steuerung/Zapfpunkt oder Gerät"),
            Text(3111, "Auftrag") });
    setItems(FChartType, { Text(3113, "Balken"), Text(3114, "gestapelt") });
    FTable->setHorizontalHeaderLabels(
        { Text(3118, "Zeitraum"), Text(3119, "Wert"), Text(3133, "Liter"), Text(3050, "Abgaben") });
    FDeliveries->setHorizontalHeaderLabels(
        { Text(3132, "Lieferdatum"), Text(3131, "Produkt Nr."), Text(3133, "Liter"), Text(3134, "Notiz") });
    // Redrawing the held result carries the new words into the chart's axis title and the "Summe"
    // row.
    if (FResult.Ok)
        ShowResult(FResult);
}

TReportRequest TPageReports::Request() const
{
    TReportRequest request;
    request.From = FFrom->date();
    request.To = FTo->date();
    // currentIndex is -1 on an empty combo, so it is clamped to 0, the first enum value.
    request.Grouping = static_cast<TReportGrouping>(std::max(0, FGrouping->currentIndex()));
    request.Dimension = static_cast<TReportDimension>(std::max(0, FDimension->currentIndex()));
    return request;
}

void TPageReports::ShowReport()
{
    // A reversed range is turned into one day: From 10.05, To 03.05 becomes 10.05 to 10.05.
    if (FFrom->date() > FTo->date())
        FTo->setDate(FFrom->date());
    // Show stays disabled while the request is out, until ShowResult runs.
    FShow->setEnabled(false);
    FReports.RequestReport(Request());
}

void TPageReports::ShowResult(const TReportResult &result)
{
    FShow->setEnabled(true);
    FResult = result;
    // Exports need a good result and no PDF export running.
    FCsv->setEnabled(result.Ok && FPdfThread == nullptr);
    FPdf->setEnabled(result.Ok && FPdfThread == nullptr);
    FillReportChart(*FChart, result, FChartType->currentIndex() == 1, Text(3133, "Liter"));
    // There is one row per result row, plus a totals row only when Ok: 5 rows give 6 table rows
    // with the total at index 5. A failed result shows its rows, possibly none, with no total.
    FTable->setRowCount(static_cast<int>(result.Rows.size()) + (result.Ok ? 1 : 0));
    for (int row = 0; row < result.Rows.size(); ++row) {
        const TReportRow &r = result.Rows.at(row);
        SetCell(FTable, row, 0, PeriodLabel(r.Period, result.Request.Grouping));
        SetCell(FTable, row, 1, r.KeyLabel);
        SetCell(FTable, row, 2, QString::number(r.Litres, 'f', 3), Qt::AlignRight);
        SetCell(FTable, row, 3, QString::number(r.Dispensings), Qt::AlignRight);
    }
    if (result.Ok) {
        const int last = static_cast<int>(result.Rows.size());
        SetCell(FTable, last, 0, Text(3120, "Summe"));
        SetCell(FTable, last, 1, QString());
        SetCell(FTable, last, 2, QString::number(result.TotalLitres(), 'f', 3), Qt::AlignRight);
        SetCell(FTable, last, 3, QString::number(result.TotalDispensings()), Qt::AlignRight);
        QFont bold = FTable->font();
        bold.setBold(true);
        // All four items exist because SetCell has just filled the totals row.
        for (int c = 0; c < 4; ++c)
            FTable->item(last, c)->setFont(bold);
    }
    FTable->resizeColumnsToContents();
}

TReportCaptions TPageReports::Captions() const
{
    TReportCaptions c;
    c.Title = Text(3121, "Verbrauchsbericht");
    c.Range = Text(3122, "Bereich");
    c.Grouping = Text(3103, "Gruppierung");
    c.Dimension = Text(3107, "Dimension");
    c.Period = Text(3118, "Zeitraum");
    c.Key = Text(3119, "Wert");
    c.Litres = Text(3133, "Liter");
    c.Dispensings = Text(3050, "Abgaben");
    c.Total = Text(3120, "Summe");
    c.Page = Text(3123, "Seite");
    return c;
}

void TPageReports::ExportCsv()
{
    if (!FResult.Ok)
        return;
    // The suggested name comes from the request dates as DateText formats them, not from the
    // edits, which may have changed since.
    const QString name =
        QStringLiteral("Report-%1-%2.csv").arg(DateText(FResult.Request.From), DateText(FResult.Request.To));
    const QString path = FSaveDialog(name, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    const QByteArray bytes = ReportCsv(FResult);
    QSaveFile file(path);
    // QSaveFile writes elsewhere and replaces the target only on commit(). A failed open, a short
    // write or a failed commit leaves any existing file as it was and reports errorString().
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    FinishExport(ok, ok ? QString() : file.errorString());
}

void TPageReports::ExportPdf()
{
    // Only one PDF export at a time.
    if (!FResult.Ok || FPdfThread)
        return;
    const QString name =
        QStringLiteral("Report-%1-%2.pdf").arg(DateText(FResult.Request.From), DateText(FResult.Request.To));
    const QString path = FSaveDialog(name, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // A long report takes many pages: it is written on a thread of its own
    // while the bar shows the pages done.
    const TReportResult result = FResult;
    const TReportCaptions captions = Captions();
    const bool stacked = FChartType->currentIndex() == 1;
    // The estimate assumes 60 rows per page, so 130 rows give 1 + 130/60 = 3 pages. Later page
    // counts are clamped to this maximum when shown.
    const int expectedPages = 1 + static_cast<int>(result.Rows.size()) / 60;
    FProgress->setRange(0, expectedPages);
    FProgress->setValue(0);
    FProgress->setVisible(true);
    FCsv->setEnabled(false);
    FPdf->setEnabled(false);
    FPdfThread = QThread::create([this, path, result, captions, stacked] {
        QString error;
        QThread *self = QThread::currentThread();
        // This callback runs on the worker: it queues the bar update to the GUI thread and returns
        // false once interruption has been requested.
        const bool ok = WriteReportPdf(path, result, captions, stacked, &error, [this, self](int page) {
            QMetaObject::invokeMethod(
                this, [this, page] { FProgress->setValue(std::min(page, FProgress->maximum())); },
                Qt::QueuedConnection);
            return !self->isInterruptionRequested();
        });
        // FinishExport is queued to the GUI thread; the worker posts it as its last step.
        QMetaObject::invokeMethod(
            this, [this, ok, error] { FinishExport(ok, error); }, Qt::QueuedConnection);
    });
    FPdfThread->start();
}

void TPageReports::FinishExport(bool ok, const QString &error)
{
    // The queued call can arrive before the worker has fully returned, so it is joined before
    // deletion. For CSV exports FPdfThread is null and this is skipped.
    if (FPdfThread) {
        FPdfThread->wait();
        delete FPdfThread;
        FPdfThread = nullptr;
    }
    FProgress->setVisible(false);
    // Exports become available again only if the held result, which may be newer than the exported
    // one, is good.
    FCsv->setEnabled(FResult.Ok);
    FPdf->setEnabled(FResult.Ok);
    emit ExportFinished(ok, error);
}

void TPageReports::AddDelivery()
{
    TStockDelivery delivery;
    delivery.Productnumber = FDeliveryProduct->text();
    delivery.DeliveryDate = FDeliveryDate->date();
    delivery.Litres = FDeliveryLitres->value();
    delivery.Note = FDeliveryNote->text();
    // The old message is cleared first, so only TReports' answer to this request, through
    // StockError or ShowStock, is shown.
    FStockMessage->clear();
    FReports.AddDelivery(delivery);
}

void TPageReports::DeleteDelivery()
{
    // The row must have a first-column item, because ShowStock stores the delivery Id there.
    const int row = FDeliveries->currentRow();
    if (row < 0 || FDeliveries->item(row, 0) == nullptr)
        return;
    FStockMessage->clear();
    FReports.DeleteDelivery(FDeliveries->item(row, 0)->data(Qt::UserRole).toLongLong());
}

void TPageReports::SaveReorderLevel()
{
    FStockMessage->clear();
    FReports.SetReorderLevel(FReorderProduct->text(), FReorderLitres->value());
}

void TPageReports::ShowStock(const TStockResult &stock)
{
    // A message is set only for a failure that has text, and a good result leaves an older message
    // in place. The list is refilled either way.
    if (!stock.Ok && !stock.Error.isEmpty())
        FStockMessage->setText(stock.Error);
    FDeliveries->setRowCount(static_cast<int>(stock.Deliveries.size()));
    for (int row = 0; row < stock.Deliveries.size(); ++row) {
        const TStockDelivery &d = stock.Deliveries.at(row);
        SetCell(FDeliveries, row, 0, d.DeliveryDate.toString(QStringLiteral("dd.MM.yyyy")));
        // The Id sits in UserRole on the date cell, where DeleteDelivery reads it back as a 64-bit
        // integer.
        FDeliveries->item(row, 0)->setData(Qt::UserRole, d.Id);
        SetCell(FDeliveries, row, 1, d.Productnumber, Qt::AlignCenter);
        SetCell(FDeliveries, row, 2, QString::number(d.Litres, 'f', 1), Qt::AlignRight);
        SetCell(FDeliveries, row, 3, d.Note);
    }
}
