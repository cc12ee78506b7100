#pragma once

#include <QDate>
#include <QStringList>

// The text of the data view's query. Automatic mode shows the newest 100
// records; date-range mode all records of the range, sortable by a column.
// Only column names of T_DISPENSING_DATA and conditions built by the program
// itself (the overview's delivery states) are ever spliced into the text; the
// dates are bound as :START and :ENDE.
class TDataQuery
{
public:
    static constexpr const char *CLOSING_AUTOMATIC = "Limit 100 OFFSET 0;";
    static constexpr const char *CLOSING_RANGE = ";";
    static constexpr const char *DEFAULT_ORDER = "ORDER BY T_DISPENSING_DATA.ID DESC";

    // Rebuilds the lines; the closing line decides the mode. Any sort returns
    // to the newest first.
    void Build(const QString &closingLine);
    bool Automatic() const { return FAutomatic; }
    // A condition of our own that narrows the records shown (empty: none);
    // it takes effect at the next Build.
    void SetFilter(const QString &condition) { FFilter = condition; }
    const QString &Filter() const { return FFilter; }
    const QStringList &Lines() const { return FLines; }
    QString Text() const { return FLines.join(QLatin1Char('\n')); }

    // A click on a column title: descending, then ascending, then descending
    // again; another column starts at descending. False (nothing changed) in
    // automatic mode or for a name that is not one of our columns.
    bool TitleClick(const QString &field);

    static bool IsColumn(const QString &field);

private:
    QStringList FLines;
    QString FFilter;
    bool FAutomatic = true;
};
