#pragma once

#include <QList>
#include <QSqlQueryModel>
#include <QStringList>

// One grid column: its field, the number of its title in the language files
// (0: none), its alignment and width.
struct TDataColumn
{
    const char *Field = nullptr;
    const char *Title = nullptr;
    int Tag;
    Qt::Alignment Align;
    int Width;
};

// The stored dispensings in grid order: ten visible columns, the "Xml" column
// and the hidden ones. Rows are fetched from the query in chunks as the view
// scrolls (QSqlQueryModel's fetchMore), so a year of records stays smooth.
class TDataViewModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    enum TColumn
    {
        colOrdernumber = 0,
        colCostCentre = 1,
        colDispensingTime = 9,
        colXml = 10,
        colFirstHidden = 11
    };

    explicit TDataViewModel(QObject *parent = nullptr);

    static const QList<TDataColumn> &Columns();
    // Titles of the language files for the columns that carry a number.
    static QList<int> TitleTags();

    // Titles in grid order, one per tagged column.
    void SetTitles(const QStringList &titles);
    void SetXmlTitle(bool on);
    QString Title(int column) const;
    QString Field(int column) const;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &item, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A value as the grid shows it: numbers in the regional form.
    static QString DisplayText(const QVariant &value);

    // Raw value of a grid column, independent of the display form.
    QVariant Value(int row, int column) const;
    // All fields of a row, hidden ones included.
    QSqlRecord Row(int row) const;

protected:
    void queryChange() override;

private:
    QStringList FTitles;
    bool FXmlTitle = false;
    QList<int> FSourceColumn; // grid column -> query column
};
