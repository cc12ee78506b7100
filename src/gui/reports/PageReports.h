/*
 * Declares the Reports page widget, which keeps a reference to a TReports, the last TReportResult
 * it holds, an optional text source and save dialog, and one pointer per child widget. Every child
 * widget is reachable through a const accessor, so outside code can fill the inputs, press the
 * buttons and read the table, chart and stock labels. The public slots are the page's actions, and
 * the ExportFinished signal reports the end of each export.
 */
#pragma once

#include <functional>

#include <QWidget>

#include "ReportPdf.h"
#include "ReportQuery.h"

class QChart;
class QChartView;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QThread;
class TReports;
struct TStockResult;

// The Reports tab: a date range, grouping and dimension give a table and a
// bar or stacked-bar chart, exported as CSV or PDF; below, the stock
// deliveries and reorder levels are entered. A thin view over TReports.
class TPageReports : public QWidget
{
    Q_OBJECT

public:
    using TTextSource = std::function<QString(int number)>;
    // Asked for a file name: suggested name and filter; empty cancels.
    using TSaveDialog = std::function<QString(const QString &suggested, const QString &filter)>;

    // The page keeps reports by reference in FReports, so the TReports object must outlive the
    // page.
    TPageReports(TReports &reports, QWidget *parent = nullptr);
    ~TPageReports() override;

    // Sets FText, the function that maps a caption number to a QString.
    void SetTextSource(TTextSource source);
    void SetSaveDialog(TSaveDialog dialog) { FSaveDialog = std::move(dialog); }

    QDateEdit *From() const { return FFrom; }
    QDateEdit *To() const { return FTo; }
    QComboBox *Grouping() const { return FGrouping; }
    QComboBox *Dimension() const { return FDimension; }
    QComboBox *ChartType() const { return FChartType; }
    QPushButton *ShowButton() const { return FShow; }
    QPushButton *CsvButton() const { return FCsv; }
    QPushButton *PdfButton() const { return FPdf; }
    QTableWidget *Table() const { return FTable; }
    QChart *Chart() const { return FChart; }
    QProgressBar *Progress() const { return FProgress; }
    QLineEdit *DeliveryProduct() const { return FDeliveryProduct; }
    QDateEdit *DeliveryDate() const { return FDeliveryDate; }
    QDoubleSpinBox *DeliveryLitres() const { return FDeliveryLitres; }
    QLineEdit *DeliveryNote() const { return FDeliveryNote; }
    QPushButton *AddDeliveryButton() const { return FAddDelivery; }
    QPushButton *DeleteDeliveryButton() const { return FDeleteDelivery; }
    QTableWidget *Deliveries() const { return FDeliveries; }
    QLineEdit *ReorderProduct() const { return FReorderProduct; }
    QDoubleSpinBox *ReorderLitres() const { return FReorderLitres; }
    QPushButton *SaveReorderButton() const { return FSaveReorder; }
    QLabel *StockMessage() const { return FStockMessage; }
    // Returns a reference to the stored FResult, not a copy. It sees every later change to that
    // member and is valid only while the page exists.
    const TReportResult &Result() const { return FResult; }

public slots:
    void Retranslate();
    void ShowReport();
    void ExportCsv();
    void ExportPdf();
    void AddDelivery();
    void DeleteDelivery();
    void SaveReorderLevel();

signals:
    // The end of an export: ok, or the reason it failed.
    void ExportFinished(bool ok, const QString &error);

private:
    // Takes both a caption number and a German text. It is declared const, so producing a caption
    // changes no page state.
    QString Text(int number, const char *german) const;
    TReportRequest Request() const;
    TReportCaptions Captions() const;
    void BuildLayout();
    void ShowResult(const TReportResult &result);
    void ShowStock(const TStockResult &stock);
    void FinishExport(bool ok, const QString &error);

    TReports &FReports;
    TTextSource FText;
    // Empty until SetSaveDialog is called; an empty std::function throws std::bad_function_call
    // when invoked.
    TSaveDialog FSaveDialog;
    TReportResult FResult;
    // Starts null. It is a single pointer, so the page tracks at most one thread at a time.
    QThread *FPdfThread = nullptr;

    // All widget pointers start null and the accessors above return them as they are, so each
    // accessor yields null until its widget has been created.
    QDateEdit *FFrom = nullptr;
    QDateEdit *FTo = nullptr;
    QComboBox *FGrouping = nullptr;
    QComboBox *FDimension = nullptr;
    QComboBox *FChartType = nullptr;
    QPushButton *FShow = nullptr;
    QPushButton *FCsv = nullptr;
    QPushButton *FPdf = nullptr;
    QProgressBar *FProgress = nullptr;
    QChart *FChart = nullptr;
    QChartView *FChartView = nullptr;
    QTableWidget *FTable = nullptr;
    QLineEdit *FDeliveryProduct = nullptr;
    QDateEdit *FDeliveryDate = nullptr;
    QDoubleSpinBox *FDeliveryLitres = nullptr;
    QLineEdit *FDeliveryNote = nullptr;
    QPushButton *FAddDelivery = nullptr;
    QPushButton *FDeleteDelivery = nullptr;
    QTableWidget *FDeliveries = nullptr;
    QLineEdit *FReorderProduct = nullptr;
    QDoubleSpinBox *FReorderLitres = nullptr;
    QPushButton *FSaveReorder = nullptr;
    QLabel *FStockMessage = nullptr;
};
