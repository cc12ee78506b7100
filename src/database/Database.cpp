#include "Database.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include "AppContext.h"
#include "LanguageUpdate.h"
#include "MasterData.h"
#include "SchemaCheck.h"

Q_LOGGING_CATEGORY(lcDatabase, "database")

namespace {

QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("TDataModule1_%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

TDatabase::TDatabase(TAppContext &context, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FConnectionName(NextConnectionName())
    , FMasterData(
          std::make_unique<TMasterData>(FConnectionName, [this](const QString &message) { ReportError(message); }))
{
}

TDatabase::~TDatabase()
{
    DisconnectDatabase();
    FMasterData.reset();
    if (QSqlDatabase::contains(FConnectionName))
        QSqlDatabase::removeDatabase(FConnectionName);
}

void TDatabase::ReportError(const QString &message) const { FContext.WriteErrorMessageToIniFile(message); }

QSqlDatabase TDatabase::Database() const { return QSqlDatabase::database(FConnectionName, false); }

bool TDatabase::Connected() const { return QSqlDatabase::contains(FConnectionName) && Database().isOpen(); }

bool TDatabase::Refuse(const QString &text, bool damaged)
{
    FDamaged = damaged;
    const QString message = (damaged ? QStringLiteral("database damaged: ") : QStringLiteral("database not opened: "))
        + FDatabaseFile + QStringLiteral(" (") + text + QLatin1Char(')');
    qCWarning(lcDatabase).noquote() << message;
    // Nobody sees a message box on a service: the log and error.ini say it too.
    ReportError(message);
    emit ConnectionError(message);
    return false;
}

QString TDatabase::DamageOf(QSqlDatabase &db) const
{
    // The installation brings the record table; the schema check only adds to
    // it. A file without it (an empty file SQLite took for a new database, or
    // a file that is no database at all) must not get half a schema stamped
    // as current.
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                   "'T_DISPENSING_DATA'"))
        || !query.next())
        return query.lastError().text();
    if (query.value(0).toInt() != 1)
        return QStringLiteral("the file holds no table T_DISPENSING_DATA");
    return QString();
}

bool TDatabase::ConnectDatabase(const QString &folder)
{
    DisconnectDatabase();
    FDamaged = false;
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    FDatabaseFile = base + DatabaseFileName();
    const QFileInfo info(FDatabaseFile);
    if (!info.isFile())
        return false;
    if (info.size() == 0)
        return Refuse(QStringLiteral("the file is empty"), true);

    QSqlDatabase db = QSqlDatabase::contains(FConnectionName)
        ? QSqlDatabase::database(FConnectionName, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    // Opened as a URI in "rw" mode: should the file vanish between the check
    // above and the open, SQLite must not create an empty one in its place.
    const QString uri =
        QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BUSY_TIMEOUT_MS));
    if (!db.open())
        return Refuse(db.lastError().text(), false);
    const QString damage = DamageOf(db);
    if (!damage.isEmpty()) {
        db.close();
        return Refuse(damage, true);
    }
    // WAL lets the backup thread read through its own connection while the
    // main thread keeps storing records.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !pragma.next()) {
        const QString text = pragma.lastError().text();
        pragma.finish();
        db.close();
        return Refuse(text, false);
    }
    pragma.finish();
    emit ConnectionChanged(true);
    return true;
}

void TDatabase::DisconnectDatabase()
{
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    if (Database().isOpen())
        emit Disconnecting();
    FMasterData->ResetStatements();
    QSqlDatabase db = Database();
    const bool wasOpen = db.isOpen();
    if (wasOpen) {
        // Fold the WAL into the file even if another connection (a backup
        // thread, a connector) still has it open: a copy of file.db taken
        // after this holds every stored record.
        QSqlQuery checkpoint(db);
        checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    db.close();
    if (wasOpen)
        emit ConnectionChanged(false);
}

void TDatabase::CheckDatabaseSchema()
{
    if (!Connected())
        return;
    const QString speechFolder = FContext.Paths().DirUserSpeechFiles;
    bool languageWritten = false;
    TSchemaCheck check(
        Database(), [this](const QString &message) { ReportError(message); },
        [&speechFolder, &languageWritten](int step) {
            languageWritten = true;
            return WriteLanguageUpdate(speechFolder, step);
        });
    check.Run();
    if (languageWritten)
        emit LanguageUpdated();
}
