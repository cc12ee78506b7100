/*
 * Turns an open SQLite connection into a restorable SQL text script written to a device.
 * DumpDatabase opens a read transaction and ReadSchema lists the stored objects. For each object
 * the CREATE text is written, and for a table DumpRows streams every row as an INSERT built from
 * SqlLiteral values. The AUTOINCREMENT counters and the closing COMMIT follow. A write failure
 * travels in a flag shared by DumpDatabase and DumpRows, so the result can name the device error
 * rather than an SQLite one.
 */
#include "DatabaseDump.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QIODevice>
#include <QList>

namespace {

struct TSchemaObject
{
    QByteArray Type;
    QByteArray Name;
    QByteArray Sql;
};

// Wraps a name in double quotes and doubles any quote inside, so a table named a"b becomes "a""b"
// and still reads as one identifier.
QByteArray QuotedIdentifier(const QByteArray &name)
{
    QByteArray quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// Renders one column of the current row as a literal chosen by its stored type, so reloading gives
// the same types back: 3.0 is written "3.0", 1e20 is written "1e+20", the text O'Brien is written
// 'O''Brien', and a blob is written X'…' with its bytes in hex.
QByteArray SqlLiteral(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QByteArrayLiteral("NULL");
    case SQLITE_INTEGER:
        return QByteArray::number(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: {
        // 17 significant digits give the same double back; a value that prints
        // like an integer keeps a ".0" so it is read back as a real.
        QByteArray text = QByteArray::number(sqlite3_column_double(statement, column), 'g', 17);
        if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
            text += ".0";
        // Infinities become 1e999 and -1e999, which overflow back to infinity when SQLite parses
        // them; NaN has no literal and is written as NULL.
        if (text.contains("inf"))
            return text.startsWith('-') ? QByteArrayLiteral("-1e999") : QByteArrayLiteral("1e999");
        if (text.contains("nan"))
            return QByteArrayLiteral("NULL");
        return text;
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return "X'" + QByteArray(data, size).toHex() + '\'';
    }
    default: {
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        QByteArray text(data, size);
        text.replace('\'', "''");
        return '\'' + text + '\'';
    }
    }
}

TSqlScriptResult Failure(sqlite3 *handle) { return { false, QString::fromUtf8(sqlite3_errmsg(handle)) }; }

// Fills objects with every schema object that has CREATE text, leaving out SQLite's own sqlite_
// names. It returns true only if the scan reached its end; a step error partway through gives
// false and keeps the rows already read.
bool ReadSchema(sqlite3 *handle, QList<TSchemaObject> &objects)
{
    sqlite3_stmt *statement = nullptr;
    // Tables first (in creation order), then what depends on them.
    const char *sql = "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                      "ORDER BY CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 WHEN 'view' THEN 2 ELSE 3 END, rowid";
    if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        objects.append({ reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)),
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 2)) });
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

// Gives false both when the table is absent and when the lookup cannot be prepared, so in either
// case no counters are dumped.
bool HasTable(sqlite3 *handle, const char *name)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(
            handle, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &statement, nullptr)
        != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

// A short write counts as a failure, not only an error return.
bool Write(QIODevice &out, const QByteArray &text) { return out.write(text) == text.size(); }

// Every row of one table as INSERT statements.
bool DumpRows(sqlite3 *handle, QIODevice &out, const QByteArray &table, bool &writeFailed)
{
    // Gives false with writeFailed untouched on a prepare or step error, and false with
    // writeFailed set on a device error; the caller uses the flag to tell the two apart.
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = "SELECT * FROM " + QuotedIdentifier(table);
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const QByteArray prefix = "INSERT INTO " + QuotedIdentifier(table) + " VALUES(";
    const int columns = sqlite3_column_count(statement);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QByteArray line = prefix;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += ',';
            line += SqlLiteral(statement, c);
        }
        line += ");\n";
        if (!Write(out, line)) {
            writeFailed = true;
            break;
        }
    }
    sqlite3_finalize(statement);
    return !writeFailed && rc == SQLITE_DONE;
}

} // namespace

// Gives Ok only when the schema, every row, the counters and the final COMMIT were all written. A
// device error takes precedence over an SQLite error in the message, and a progress callback that
// returns false yields "cancelled".
TSqlScriptResult DumpDatabase(sqlite3 *handle, QIODevice &out, const TDumpProgress &progress)
{
    if (handle == nullptr)
        return { false, QStringLiteral("database not connected") };
    // One read transaction: the script shows one state of the file even while
    // the main thread goes on storing records.
    if (sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure(handle);
    QList<TSchemaObject> objects;
    TSqlScriptResult result;
    bool writeFailed = false;
    if (!ReadSchema(handle, objects)) {
        result = Failure(handle);
    } else if (!Write(out, "PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n")) {
        writeFailed = true;
    } else {
        // One unit per object plus one for the counters and COMMIT. With 5 objects, progress
        // reports 1 to 5 of 6 during the loop, and 6 of 6 only once the script is complete.
        const int total = static_cast<int>(objects.size()) + 1;
        int done = 0;
        for (const TSchemaObject &object : objects) {
            if (!Write(out, object.Sql + ";\n")) {
                writeFailed = true;
                break;
            }
            if (object.Type == "table" && !DumpRows(handle, out, object.Name, writeFailed)) {
                if (!writeFailed)
                    result = Failure(handle);
                break;
            }
            ++done;
            if (progress && !progress(done, total)) {
                result = { false, QStringLiteral("cancelled") };
                break;
            }
        }
        // The counter rows are deleted before the dumped ones are loaded, because the INSERTs into
        // AUTOINCREMENT tables earlier in the script already create counter rows.
        if (result.Ok && !writeFailed && HasTable(handle, "sqlite_sequence")) {
            // The counters of the AUTOINCREMENT tables; the CREATE TABLE
            // statements above made the table itself.
            if (!Write(out, "DELETE FROM sqlite_sequence;\n"))
                writeFailed = true;
            else if (!DumpRows(handle, out, "sqlite_sequence", writeFailed) && !writeFailed)
                result = Failure(handle);
        }
        if (result.Ok && !writeFailed && !Write(out, "COMMIT;\n"))
            writeFailed = true;
        if (result.Ok && !writeFailed && progress)
            progress(total, total);
    }
    // Ends the read transaction on every path, success or failure.
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    if (writeFailed)
        return { false, QStringLiteral("cannot write the backup file: ") + out.errorString() };
    return result;
}
