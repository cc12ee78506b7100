/*
 * Lays out the chosen data folder, then writes the --set entries and then the --set-default
 * entries to settings/TarvexFile.ini, then optionally stores a web user, and finally lists what
 * was written. Setup runs first so that the ini file and database exist before anything writes to
 * them. --set runs before --set-default, so a key given to both in one call keeps the --set value.
 * Any failure prints one line to standard error and exits with 1, and the steps after it do not
 * run.
 */
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include "DataFolder.h"
#include "DataFolderSetup.h"
#include "IniFile.h"
#include "WebUserTable.h"

namespace {

// Stores a web user in the folder's database; the password is the first line
// of standard input, so that it shows up in no process list and no history.
bool AddWebUser(const QString &folder, const QString &name, const QString &roleText, QString *error)
{
    // Role and name are checked before standard input is read, so a rejected call leaves the
    // password unread.
    const std::optional<TWebRole> role = WebRoleFromText(roleText);
    if (!role) {
        *error = QStringLiteral("unknown role '%1' (administrator, manager or viewer)").arg(roleText);
        return false;
    }
    if (!TWebUserTable::ValidName(name)) {
        *error = QStringLiteral("invalid user name '%1'").arg(name);
        return false;
    }
    QTextStream in(stdin);
    QString password = in.readLine();
    // A carriage return left at the end of the line is dropped so it never becomes part of the
    // password.
    if (password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    // Empty standard input also lands here.
    if (password.isEmpty()) {
        *error = QStringLiteral("no password on standard input");
        return false;
    }
    bool ok = false;
    {
        // A named connection leaves Qt's default connection untouched; the inner block ends db's
        // lifetime before removeDatabase, as Qt wants no handle to a connection alive when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup-web-user"));
        db.setDatabaseName(folder + QStringLiteral("/database/file.db"));
        if (!db.open())
            *error = db.lastError().text();
        else
            ok = TWebUserTable(db).StoreUser(name, *role, password, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup-web-user"));
    return ok;
}

} // namespace

// tarvex-setup [--data-folder DIR]: lays out the data folder the program uses
// (by default the one TARVEX_PROGRAMDATA or the system points to).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lays out a PC Tarvex File data folder."));
    parser.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("data-folder"),
        QStringLiteral("Data folder to lay out (default: %1).").arg(ProgramDataFolder()), QStringLiteral("dir"));
    parser.addOption(folderOption);
    const QCommandLineOption setOption(QStringLiteral("set"),
        QStringLiteral("Writes a key of settings/TarvexFile.ini, as Section/Key=Value (repeatable)."),
        QStringLiteral("entry"));
    parser.addOption(setOption);
    const QCommandLineOption defaultOption(QStringLiteral("set-default"),
        QStringLiteral("Writes a key of settings/TarvexFile.ini only when it is not there yet, as Section/Key=Value "
                       "(repeatable)."),
        QStringLiteral("entry"));
    parser.addOption(defaultOption);
    const QCommandLineOption webUserOption(QStringLiteral("add-web-user"),
        QStringLiteral("Adds a user of the web interface (or gives an existing one a new password and role); "
                       "the password is read from standard input."),
        QStringLiteral("name"));
    parser.addOption(webUserOption);
    const QCommandLineOption roleOption(QStringLiteral("role"),
        QStringLiteral("Role of the web user: administrator, manager or viewer."), QStringLiteral("role"));
    parser.addOption(roleOption);
    parser.process(app);

    // Without --data-folder the same default is used that the option help shows.
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : ProgramDataFolder();
    TDataFolderSetup setup(folder);
    if (!setup.Run()) {
        std::fprintf(stderr, "tarvex-setup: %s\n", qPrintable(setup.Error()));
        return 1;
    }
    const QString ini = folder + QStringLiteral("/settings/TarvexFile.ini");
    // --set always writes; --set-default only where the key is missing, so
    // that a value the workshop chose survives every start of the service.
    const auto apply = [&ini](const QString &entry, bool onlyWhenMissing) {
        const int slash = entry.indexOf(QLatin1Char('/'));
        const int equals = entry.indexOf(QLatin1Char('='), slash + 1);
        // Example: "Administration/Software=7" gives section "Administration", key "Software",
        // value "7". slash <= 0 rejects a missing or leading slash; equals <= slash + 1 rejects a
        // missing '=' or an empty key such as "A/=x". The value may be empty and may itself hold
        // '/' or '='.
        if (slash <= 0 || equals <= slash + 1)
            return false;
        const QString section = entry.left(slash);
        const QString key = entry.mid(slash + 1, equals - slash - 1);
        // The key match is case-insensitive; an existing key reports success without writing.
        if (onlyWhenMissing && ReadIniSectionKeys(ini, section).contains(key, Qt::CaseInsensitive))
            return true;
        return WriteIniString(ini, section, key, entry.mid(equals + 1));
    };
    for (const QString &entry : parser.values(setOption)) {
        // The first bad entry stops the run; entries before it stay written.
        if (!apply(entry, false)) {
            std::fprintf(stderr, "tarvex-setup: cannot set '%s'\n", qPrintable(entry));
            return 1;
        }
    }
    for (const QString &entry : parser.values(defaultOption)) {
        if (!apply(entry, true)) {
            std::fprintf(stderr, "tarvex-setup: cannot set '%s'\n", qPrintable(entry));
            return 1;
        }
    }
    if (parser.isSet(webUserOption)) {
        QString error;
        // --role is checked only here, after the folder and the ini entries were already written.
        if (!parser.isSet(roleOption)) {
            std::fprintf(stderr, "tarvex-setup: --add-web-user needs --role\n");
            return 1;
        }
        if (!AddWebUser(folder, parser.value(webUserOption), parser.value(roleOption), &error)) {
            std::fprintf(stderr, "tarvex-setup: cannot add the web user: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("web user stored: %s\n", qPrintable(parser.value(webUserOption)));
    }
    // Written holds only files this run created or extended, so a rerun on a complete folder
    // prints just the ready line.
    for (const QString &file : setup.Written())
        std::printf("written: %s\n", qPrintable(file));
    std::printf("data folder ready: %s\n", qPrintable(folder));
    return 0;
}
