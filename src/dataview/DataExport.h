#pragma once

#include <QObject>
#include <QStringList>

class TDataViewModel;

// Writes the rows of the data view to a CSV or text file: the exported
// columns' titles and an empty line when asked, then one line per row, every
// value followed by the separator, CR LF line ends, the Windows-1252 range as
// Latin-1. Large views are written in chunks from the event loop, so the
// window stays responsive and can show the progress.
class TDataExport : public QObject
{
    Q_OBJECT

public:
    static constexpr int CHUNK_ROWS = 500;

    TDataExport(TDataViewModel &model, QObject *parent = nullptr);

    // ComboBoxSeparator's item index: 0 ",", 1 ";", 2 "|", 3 TAB, else a blank.
    static QString SeparatorText(int index);
    // "Export-" + now as dd-MM-yyyy-hh-mm.
    static QString ProposedName(const QDateTime &now);
    // Grid columns written: 0 to 9, the cost centre only when shown.
    static QList<int> ExportedColumns(bool costCentre);

    // Starts the export; Finished reports the end. False when one is running.
    bool Start(const QString &path, int separatorIndex, bool headline, bool costCentre, int totalRows);
    bool Running() const { return FRunning; }

signals:
    void Progress(int done, int total);
    void Finished(bool ok, const QString &error);

private:
    void Step();
    void Finish(bool ok, const QString &error);

    TDataViewModel &FModel;
    QString FPath;
    QString FSeparator;
    QList<int> FColumns;
    QStringList FLines;
    int FRow = 0;
    int FTotal = 0;
    bool FRunning = false;
};
