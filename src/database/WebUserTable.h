#pragma once

#include <optional>

#include <QList>
#include <QSqlDatabase>
#include <QString>

// What a web user may do; each role includes everything of the ones before it.
enum TWebRole
{
    wrViewer = 0, // overview, transactions, orders, reports
    wrManager = 1, // besides: stock, reports, resend, reading the settings
    wrAdministrator = 2 // everything
};

QString WebRoleText(TWebRole role);
std::optional<TWebRole> WebRoleFromText(const QString &text);

struct TWebUserRow
{
    std::optional<TWebRole> Role; // nothing: a role this program does not know
    QString PasswordHash;
};

// The users of the web interface (T_WEB_USER). A password is kept only as
// the salted PBKDF2 hash the administrator lock uses; a row without such a
// hash never logs anyone in.
class TWebUserTable
{
public:
    static constexpr int MAX_NAME_LENGTH = 50;

    // Creates the table in a database that lacks it (new and old files alike).
    static bool EnsureTable(QSqlDatabase &db, QString *error);
    // A name of letters, digits, ".", "_", "-" and "@", at most MAX_NAME_LENGTH long.
    static bool ValidName(const QString &name);

    explicit TWebUserTable(QSqlDatabase db);

    struct TListedUser
    {
        QString Name;
        std::optional<TWebRole> Role;
        QString Created;
    };
    enum TChange
    {
        ucDone,
        ucMissing, // no such user
        ucExists, // a user of that name exists already
        ucFailed // the database refused it (error)
    };

    // Adds the user, or gives an existing one the new role and password.
    bool StoreUser(const QString &name, TWebRole role, const QString &password, QString *error);
    // The hash is made off the database's thread (it takes a while):
    // TAdminLock::HashPassword.
    TChange AddUser(const QString &name, TWebRole role, const QString &passwordHash, QString *error);
    TChange SetRole(const QString &name, TWebRole role, QString *error);
    TChange SetPasswordHash(const QString &name, const QString &passwordHash, QString *error);
    TChange RemoveUser(const QString &name, QString *error);
    // Sorted by name; nothing on a read error (ok false).
    QList<TListedUser> Users(bool *ok) const;
    // The user's role when name and password match; nothing otherwise. Takes
    // as long for an unknown name as for a wrong password.
    std::optional<TWebRole> Verify(const QString &name, const QString &password) const;
    // The two halves of Verify: the row is read on the database's thread, the
    // slow hash may be checked on any.
    std::optional<TWebUserRow> Find(const QString &name) const;
    static std::optional<TWebRole> Check(const std::optional<TWebUserRow> &row, const QString &password);

private:
    QSqlDatabase FDatabase;
};
