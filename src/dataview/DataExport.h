#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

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
    // Where the window keeps the chosen separator (an item index).
    static constexpr const char *SEPARATOR_SECTION = "ORDER";
    static constexpr const char *SEPARATOR_KEY = "Separator";
    static constexpr int DEFAULT_SEPARATOR = 3;

    TDataExport(TDataViewModel &model, QObject *parent = nullptr);

    // ComboBoxSeparator's item index: 0 ",", 1 ";", 2 "|", 3 TAB, else a blank.
    static QString SeparatorText(int index);
    // "Export-" + now as dd-MM-yyyy-hh-mm.
    static QString ProposedName(const QDateTime &now);
    // Grid columns written: 0 to 9, the cost centre only when shown.
    static QList<int> ExportedColumns(bool costCentre);
    // One line of the file as stored, CR LF included: each value as the grid
    // shows it and followed by the separator, the Windows-1252 range as
    // Latin-1. The window's export and the web interface's download write
    // their lines here.
    static QByteArray Line(const QVariantList &values, const QString &separator);
    // The headline and the empty line after it, from the columns' titles.
    static QByteArray Headline(const QStringList &titles, const QString &separator);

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
    QByteArray FContent;
    int FRow = 0;
    int FTotal = 0;
    bool FRunning = false;
};
