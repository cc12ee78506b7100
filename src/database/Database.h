#pragma once

#include <memory>

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class TAppContext;
class TMasterData;

// The database module: the one connection of the main thread to "file.db",
// the schema check and the master data. The program never creates the file;
// a missing file is the window's no-database state.
class TDatabase : public QObject
{
    Q_OBJECT

public:
    static constexpr int BUSY_TIMEOUT_MS = 5000;

    explicit TDatabase(TAppContext &context, QObject *parent = nullptr);
    ~TDatabase() override;

    // folder + "file.db"; false at once (no message) when the file is missing,
    // false with ConnectionError when it cannot be opened or is damaged (empty,
    // not a database, or without the record table the installation brings).
    // Both are also written to the log and error.ini. A damaged file is left
    // exactly as it is: no schema step runs on it.
    bool ConnectDatabase(const QString &folder);
    void DisconnectDatabase();
    bool Connected() const;
    // The last connect found the file damaged.
    bool Damaged() const { return FDamaged; }

    void CheckDatabaseSchema();

    QString DatabaseFile() const { return FDatabaseFile; }
    QString ConnectionName() const { return FConnectionName; }
    QSqlDatabase Database() const;
    TMasterData &MasterData() const { return *FMasterData; }

    static QString DatabaseFileName() { return QStringLiteral("file.db"); }

signals:
    void ConnectionError(const QString &text);
    // A schema step wrote new language entries: the window re-applies its language.
    void LanguageUpdated();
    void ConnectionChanged(bool connected);
    // The open connection is about to close: whoever writes through a
    // connection of its own finishes and closes it now.
    void Disconnecting();

private:
    void ReportError(const QString &message) const;
    bool Refuse(const QString &text, bool damaged);
    // Why the open file cannot be used, or an empty text.
    QString DamageOf(QSqlDatabase &db) const;

    TAppContext &FContext;
    QString FConnectionName;
    QString FDatabaseFile;
    std::unique_ptr<TMasterData> FMasterData;
    bool FDamaged = false;
};
