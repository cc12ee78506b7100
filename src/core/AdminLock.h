#pragma once

#include <QObject>

#include "IniFile.h"

class TLogger;

// The administrator lock. [Administration] String holds a salted PBKDF2 hash
// of the password ("pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"); an
// empty value means no password. A plain value left by an older installation
// is accepted and replaced by its hash. The password itself is never logged
// and never kept beyond the call that checks it.
class TAdminLock : public QObject
{
    Q_OBJECT

public:
    enum TChangeResult
    {
        crOk,
        crOldWrong, // the old password does not match the one that unlocked
        crMismatch, // new password and confirmation differ
        crWriteError, // the INI file could not be written
    };

    static constexpr int PBKDF2_ITERATIONS = 100000;

    TAdminLock(const TIniFile &ini, TLogger &logger, QObject *parent = nullptr);

    // Reads the stored password at load time: locked when one is stored,
    // unlocked when none is. A plain stored value is replaced by its hash.
    bool ApplyAdminLock();
    bool Unlocked() const { return FUnlocked; }
    bool PasswordStored() const;

    // The login button while it shows "login": unlocks when the text matches.
    bool Login(const QString &password);
    // The login button while it shows "logout".
    void Logout();
    TChangeResult ChangePassword(const QString &oldPassword, const QString &newPassword, const QString &confirmation);

    static QString HashPassword(const QString &password, int iterations = PBKDF2_ITERATIONS);
    static bool VerifyPassword(const QString &password, const QString &stored);
    static bool IsHashed(const QString &stored);

signals:
    void LockChanged(bool unlocked);

private:
    QString Stored() const;
    bool Matches(const QString &password) const;
    void MigratePlainValue();
    void SetUnlocked(bool unlocked);

    TIniFile FIni;
    TLogger &FLogger;
    bool FUnlocked = false;
};
