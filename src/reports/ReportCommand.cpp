/*
 * Turns the report program's command line into options and opens the database it reads.
 * ParseReportOptions walks the arguments once and fills TReportOptions. It resolves the date range
 * last: from a named range, from --from/--to, or from the yesterday default, using NamedRange with
 * the caller's today. OpenReportDatabase opens the chosen file read-only through SQLite's URI form
 * and checks that the dispensing table can be queried. Failures come back as a text through the
 * optional error pointer together with false or an empty result.
 */
#include "ReportCommand.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// Stores the reason only when the caller asked for one and always returns false, so a caller can
// write return Fail(...) directly.
bool Fail(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

// Named ranges ending yesterday, for a report sent in the morning.
bool NamedRange(const QString &name, const QDate &today, QDate &from, QDate &to)
{
    // Fills from and to inclusively; an unknown name returns false and leaves both untouched.
    // today and this-month end on today itself, the other names end on yesterday or earlier.
    const QDate yesterday = today.addDays(-1);
    if (name == QLatin1String("today")) {
        from = to = today;
    } else if (name == QLatin1String("yesterday")) {
        from = to = yesterday;
    } else if (name == QLatin1String("last-7-days")) {
        // With today 2024-03-15 this gives 2024-03-08 to 2024-03-14, seven days.
        from = today.addDays(-7);
        to = yesterday;
    } else if (name == QLatin1String("last-month")) {
        // With today 2024-03-15, first is 2024-03-01, so from is 2024-02-01 and to is 2024-02-29:
        // one day before the first of this month is always the last day of the month before,
        // whatever its length.
        const QDate first(today.year(), today.month(), 1);
        from = first.addMonths(-1);
        to = first.addDays(-1);
    } else if (name == QLatin1String("this-month")) {
        from = QDate(today.year(), today.month(), 1);
        to = today;
    } else if (name == QLatin1String("last-year")) {
        from = QDate(today.year() - 1, 1, 1);
        to = QDate(today.year() - 1, 12, 31);
    } else {
        return false;
    }
    return true;
}

} // namespace

QString ReportUsage()
{
    return QStringLiteral(
        "Usage: tarvex-report [options]\n"
        "Adds up the stored dispensings of file.db (read-only; works while the program runs).\n"
        "\n"
        "  --database FILE      file.db to read (default: the data folder's database/file.db)\n"
        "  --from yyyy-MM-dd    first day of the range\n"
        "  --to yyyy-MM-dd      last day of the range (included)\n"
        "  --range NAME         today, yesterday, last-7-days, this-month, last-month, last-year\n"
        "                       (default: yesterday)\n"
        "  --group day|week|month            period of a row (default day)\n"
        "  --by product|operator|point|order dimension of a row (default product)\n"
        "  --format csv|pdf     output format (default csv)\n"
        "  --chart bar|stacked  chart of the PDF (default bar)\n"
        "  --output FILE        write to FILE instead of standard output\n"
        "  --help               this text\n"
        "\n"
        "Exit codes: 0 done, 1 the report could not be made or written, 2 bad options or no database.\n");
}

std::optional<TReportOptions> ParseReportOptions(
    const QStringList &arguments, const QDate &today, const QString &defaultDatabase, QString *error)
{
    // The range texts are kept aside and turned into dates only after the loop, so their order on
    // the line does not matter; a repeated option overwrites the earlier value.
    TReportOptions options;
    options.Database = defaultDatabase;
    QString from, to, range;
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        QString value;
        bool inlineValue = false;
        // --help may appear anywhere but does not end the loop, so an unknown or malformed option
        // after it still fails.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            options.Help = true;
            continue;
        }
        if (!name.startsWith(QLatin1String("--"))) {
            Fail(QStringLiteral("unexpected argument: ") + name, error);
            return std::nullopt;
        }
        // Accepts both --name=value and --name value: --group=week splits into --group and week.
        // An inline value may be empty, and --from= then counts as not given.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            inlineValue = true;
        }
        static const QStringList known { QStringLiteral("--database"), QStringLiteral("--from"), QStringLiteral("--to"),
            QStringLiteral("--range"), QStringLiteral("--group"), QStringLiteral("--by"), QStringLiteral("--format"),
            QStringLiteral("--chart"), QStringLiteral("--output") };
        if (!known.contains(name)) {
            Fail(QStringLiteral("unknown option: ") + name, error);
            return std::nullopt;
        }
        // The next argument is taken as the value whatever it looks like, so --output --from makes
        // --from the file name.
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                Fail(QStringLiteral("option ") + name + QStringLiteral(" needs a value"), error);
                return std::nullopt;
            }
            value = arguments.at(++i);
        }
        if (name == QLatin1String("--database")) {
            options.Database = value;
        } else if (name == QLatin1String("--from")) {
            from = value;
        } else if (name == QLatin1String("--to")) {
            to = value;
        } else if (name == QLatin1String("--range")) {
            range = value;
        } else if (name == QLatin1String("--group")) {
            const auto grouping = GroupingFromName(value);
            if (!grouping) {
                Fail(QStringLiteral("--group must be day, week or month, not: ") + value, error);
                return std::nullopt;
            }
            options.Request.Grouping = *grouping;
        } else if (name == QLatin1String("--by")) {
            const auto dimension = DimensionFromName(value);
            if (!dimension) {
                Fail(QStringLiteral("--by must be product, operator, point or order, not: ") + value, error);
                return std::nullopt;
            }
            options.Request.Dimension = *dimension;
        } else if (name == QLatin1String("--format")) {
            if (value != QLatin1String("csv") && value != QLatin1String("pdf")) {
                Fail(QStringLiteral("--format must be csv or pdf, not: ") + value, error);
                return std::nullopt;
            }
            options.Format = value;
        } else if (name == QLatin1String("--chart")) {
            if (value != QLatin1String("bar") && value != QLatin1String("stacked")) {
                Fail(QStringLiteral("--chart must be bar or stacked, not: ") + value, error);
                return std::nullopt;
            }
            options.Stacked = value == QLatin1String("stacked");
        } else if (name == QLatin1String("--output")) {
            if (value.isEmpty()) {
                Fail(QStringLiteral("--output needs a file name"), error);
                return std::nullopt;
            }
            options.Output = value;
        }
    }
    // Help returns before the range checks, so usage is shown even with conflicting or unparsable
    // dates.
    if (options.Help)
        return options;
    if (!range.isEmpty() && (!from.isEmpty() || !to.isEmpty())) {
        Fail(QStringLiteral("--range cannot be combined with --from or --to"), error);
        return std::nullopt;
    }
    QDate first, last;
    if (!range.isEmpty()) {
        if (!NamedRange(range, today, first, last)) {
            Fail(QStringLiteral("unknown --range: ") + range, error);
            return std::nullopt;
        }
    } else if (from.isEmpty() && to.isEmpty()) {
        // Neither date given: the default is yesterday, a name NamedRange always accepts.
        NamedRange(QStringLiteral("yesterday"), today, first, last);
    } else {
        // A single date makes a one-day range: --to 2024-03-05 alone gives 2024-03-05 to
        // 2024-03-05.
        const auto f = DateFromText(from.isEmpty() ? to : from);
        const auto t = DateFromText(to.isEmpty() ? from : to);
        if (!f || !t) {
            Fail(QStringLiteral("dates are written yyyy-MM-dd: ") + (f ? to : from), error);
            return std::nullopt;
        }
        first = *f;
        last = *t;
    }
    // Rejects for example --from 2024-03-10 --to 2024-03-01.
    if (first > last) {
        Fail(QStringLiteral("--from is after --to"), error);
        return std::nullopt;
    }
    options.Request.From = first;
    options.Request.To = last;
    return options;
}

bool OpenReportDatabase(const QString &file, const QString &connectionName, QString *error)
{
    const QFileInfo info(file);
    // Checked before any connection is added, so a missing path or a directory fails without
    // registering one.
    if (file.isEmpty() || !info.isFile())
        return Fail(
            QStringLiteral("no database at ") + (file.isEmpty() ? QStringLiteral("(none given)") : file), error);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // Read-only through a URI: a missing file is never created, nothing is
    // written, and the program's WAL is read as it stands.
    db.setDatabaseName(
        QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
    // QSQLITE_OPEN_URI makes the driver take the file: URI and its mode=ro. The busy timeout waits
    // up to 5000 ms on a writer's lock instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return Fail(QStringLiteral("cannot open ") + file + QStringLiteral(": ") + db.lastError().text(), error);
    // Any readable SQLite file opens, so a one-row query on T_DISPENSING_DATA is what shows the
    // file holds dispensing records.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT 1 FROM T_DISPENSING_DATA LIMIT 1")))
        return Fail(QStringLiteral("cannot read dispensing records from ") + file + QStringLiteral(": ")
                + probe.lastError().text(),
            error);
    return true;
}
