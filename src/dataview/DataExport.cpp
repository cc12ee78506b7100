/*
 * Exports the data view by taking its settings in Start and then running Step again and again
 * through zero-delay timers. Each Step adds up to CHUNK_ROWS lines to an in-memory buffer, asking
 * the model for more rows when it runs out. The buffer goes to disk in one write only after the
 * model has no rows left, and Finish clears the state and reports the outcome. A reset of the
 * model in between ends the export as failed.
 */
#include "DataExport.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QTimer>

#include "DataViewModel.h"
#include "FileWrite.h"

TDataExport::TDataExport(TDataViewModel &model, QObject *parent)
    : QObject(parent)
    , FModel(model)
{
    // A view that is reloaded under a running export would mix two results.
    connect(&FModel, &QAbstractItemModel::modelReset, this, [this] {
        if (FRunning)
            Finish(false, QStringLiteral("The data view was reloaded during the export"));
    });
}

QString TDataExport::SeparatorText(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral(",");
    case 1:
        return QStringLiteral(";");
    case 2:
        return QStringLiteral("|");
    case 3:
        return QStringLiteral("\t");
    default:
        return QStringLiteral(" ");
    }
}

QString TDataExport::ProposedName(const QDateTime &now)
{
    return QStringLiteral("Export-") + now.toString(QStringLiteral("dd-MM-yyyy-hh-mm"));
}

// The range runs from colOrdernumber to colDispensingTime in grid order; leaving out the cost
// centre gives one column fewer.
QList<int> TDataExport::ExportedColumns(bool costCentre)
{
    QList<int> columns;
    for (int column = TDataViewModel::colOrdernumber; column <= TDataViewModel::colDispensingTime; ++column)
        if (column != TDataViewModel::colCostCentre || costCentre)
            columns << column;
    return columns;
}

// Every value, the last one included, is followed by the separator, so each line ends with a
// separator before CR LF.
QByteArray TDataExport::Line(const QVariantList &values, const QString &separator)
{
    QString line;
    for (const QVariant &value : values)
        line += TDataViewModel::DisplayText(value) + separator;
    QStringEncoder encoder(QStringConverter::Latin1);
    return QByteArray(encoder.encode(line)) + QByteArrayLiteral("\r\n");
}

QByteArray TDataExport::Headline(const QStringList &titles, const QString &separator)
{
    // The second CR LF appended here makes the empty line after the titles.
    return Line(QVariantList(titles.cbegin(), titles.cend()), separator) + QByteArrayLiteral("\r\n");
}

bool TDataExport::Start(const QString &path, int separatorIndex, bool headline, bool costCentre, int totalRows)
{
    if (FRunning)
        return false;
    FPath = path;
    FSeparator = SeparatorText(separatorIndex);
    FColumns = ExportedColumns(costCentre);
    FContent.clear();
    FRow = 0;
    // The total starts at no less than the rows the model already holds, so the progress never
    // starts above 100 %.
    FTotal = qMax(totalRows, FModel.rowCount());
    FRunning = true;
    if (headline) {
        QStringList titles;
        for (int column : FColumns)
            titles << FModel.Title(column);
        FContent = Headline(titles, FSeparator);
    }
    emit Progress(0, FTotal);
    // The first chunk runs from the event loop, so Start returns at once and the caller can show
    // the progress first.
    QTimer::singleShot(0, this, &TDataExport::Step);
    return true;
}

void TDataExport::Step()
{
    if (!FRunning)
        return;
    for (int written = 0; written < CHUNK_ROWS; ++written) {
        // When the loaded rows are used up, one fetchMore is tried; if it brings no new row the
        // chunk ends early.
        if (FRow >= FModel.rowCount()) {
            if (!FModel.canFetchMore())
                break;
            FModel.fetchMore();
            if (FRow >= FModel.rowCount())
                break;
        }
        QVariantList values;
        for (int column : FColumns)
            values << FModel.Value(FRow, column);
        FContent += Line(values, FSeparator);
        ++FRow;
    }
    // The total follows the rows written when there are more than estimated: with an estimate of
    // 1000 and 1200 rows, the last progress reads 1200 of 1200.
    FTotal = qMax(FTotal, FRow);
    emit Progress(FRow, FTotal);
    // Rows still loaded or still fetchable mean another chunk is queued; only after that check
    // does the file get written.
    if (FRow < FModel.rowCount() || FModel.canFetchMore()) {
        QTimer::singleShot(0, this, &TDataExport::Step);
        return;
    }
    QString error;
    if (!SaveWholeFile(FPath, FContent, &error)) {
        Finish(false, QStringLiteral("Export to ") + FPath + QStringLiteral(" failed: ") + error);
        return;
    }
    Finish(true, QString());
}

void TDataExport::Finish(bool ok, const QString &error)
{
    // Running is cleared before Finished is emitted, so a handler may start the next export;
    // clearing the buffer releases its memory.
    FRunning = false;
    FContent.clear();
    emit Finished(ok, error);
}
