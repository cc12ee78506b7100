/*
 * Keeps the administrator password in one INI key as a PBKDF2-SHA256 string and tracks whether the
 * lock is open. ApplyAdminLock and Login first hash a plain stored value through
 * MigratePlainValue, then set the state through SetUnlocked, which emits LockChanged on every
 * call, even when the state stays the same. ChangePassword needs the lock open and the old
 * password to match. An empty new password clears the key.
 */
#include "AdminLock.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "Logger.h"

namespace {

const QString SECTION = QStringLiteral("Administration");
const QString KEY = QStringLiteral("String");
const QString SCHEME = QStringLiteral("pbkdf2-sha256");
// Sixteen bytes of salt, filled below as four 32-bit words.
constexpr int SALT_BYTES = 16;
// A 32-byte derived key, written as 64 hex characters.
constexpr int KEY_BYTES = 32;

QByteArray Derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, KEY_BYTES);
}

// Compares without an early exit, so the time taken tells nothing about how
// much of a guess was right.
bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

TAdminLock::TAdminLock(const TIniFile &ini, TLogger &logger, QObject *parent)
    : QObject(parent)
    , FIni(ini)
    , FLogger(logger)
{
}

QString TAdminLock::Stored() const { return FIni.ReadString(SECTION, KEY, QString()); }

bool TAdminLock::PasswordStored() const { return !Stored().isEmpty(); }

// The "$" after the scheme name keeps a plain password that merely starts with "pbkdf2-sha256"
// from counting as a hash.
bool TAdminLock::IsHashed(const QString &stored) { return stored.startsWith(SCHEME + QLatin1Char('$')); }

QString TAdminLock::HashPassword(const QString &password, int iterations)
{
    QByteArray salt(SALT_BYTES, Qt::Uninitialized);
    // SALT_BYTES / 4 = 4 words of system randomness cover the whole buffer.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SALT_BYTES / 4);
    // The result has the form "pbkdf2-sha256$100000$" + 32 hex salt characters + "$" + 64 hex hash
    // characters.
    return SCHEME + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toHex()) + QLatin1Char('$')
        + QString::fromLatin1(Derive(password, salt, iterations).toHex());
}

bool TAdminLock::VerifyPassword(const QString &password, const QString &stored)
{
    // Plain value: the UTF-8 bytes are compared directly. This path runs only until
    // MigratePlainValue replaces the value with a hash.
    if (!IsHashed(stored))
        return SameBytes(password.toUtf8(), stored.toUtf8());
    const QStringList parts = stored.split(QLatin1Char('$'));
    // The scheme, the count, the salt and the hash. Any other field count is rejected.
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A hand-edited count must neither disable the derivation nor hang the
    // window for minutes.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    // Hex that decodes to no salt, or to a hash that is not 32 bytes long, fails instead of being
    // derived.
    if (salt.isEmpty() || expected.size() != KEY_BYTES)
        return false;
    return SameBytes(Derive(password, salt, iterations), expected);
}

bool TAdminLock::Matches(const QString &password) const
{
    const QString stored = Stored();
    // With no password stored, only empty text matches.
    if (stored.isEmpty())
        return password.isEmpty();
    return VerifyPassword(password, stored);
}

void TAdminLock::MigratePlainValue()
{
    const QString stored = Stored();
    if (stored.isEmpty() || IsHashed(stored))
        return;
    // When the write fails, the plain value stays and the next Login or ApplyAdminLock tries
    // again.
    if (FIni.WriteString(SECTION, KEY, HashPassword(stored)))
        FLogger.Info(QStringLiteral("admin password converted to a salted hash"));
    else
        FLogger.Warning(QStringLiteral("admin password could not be converted to a hash"));
}

void TAdminLock::SetUnlocked(bool unlocked)
{
    FUnlocked = unlocked;
    emit LockChanged(unlocked);
}

bool TAdminLock::ApplyAdminLock()
{
    MigratePlainValue();
    SetUnlocked(!PasswordStored());
    return FUnlocked;
}

bool TAdminLock::Login(const QString &password)
{
    MigratePlainValue();
    SetUnlocked(Matches(password));
    return FUnlocked;
}

void TAdminLock::Logout() { SetUnlocked(false); }

TAdminLock::TChangeResult TAdminLock::ChangePassword(
    const QString &oldPassword, const QString &newPassword, const QString &confirmation)
{
    // A locked state also yields crOldWrong, so the password can be changed only after a login.
    if (!FUnlocked || !Matches(oldPassword))
        return crOldWrong;
    if (newPassword != confirmation)
        return crMismatch;
    // An empty new password stores an empty value, which means no password. ApplyAdminLock then
    // opens the lock at the next start.
    const QString value = newPassword.isEmpty() ? QString() : HashPassword(newPassword);
    if (!FIni.WriteString(SECTION, KEY, value))
        return crWriteError;
    FLogger.Info(QStringLiteral("admin password changed"));
    SetUnlocked(true);
    return crOk;
}
