#pragma once

#include <functional>

#include <QSqlDatabase>
#include <QString>

// Brings a database file to the current schema version: creates the tables an
// old file lacks, runs the upgrade steps above the stored version, raises the
// version and makes sure the indexes of the record table and the web
// interface's tables exist. Every failure
// is handed to the error sink with the prefix of its step; the check always
// goes on with whatever schema it has.
class TSchemaCheck
{
public:
    static constexpr int CURRENT_VERSION = 422;
    // Version given to a file that gets its T_VERSION table here: such a file
    // runs the whole upgrade chain.
    static constexpr int INITIAL_VERSION = 38;
    static constexpr int USER_COUNT = 1000;
    static constexpr int KMX_XML_ROWS = 41;

    using TErrorSink = std::function<void(const QString &message)>;
    // Writes the language entries of an upgrade step; returns an error text or
    // an empty string.
    using TLanguageUpdate = std::function<QString(int step)>;

    TSchemaCheck(QSqlDatabase database, TErrorSink errorSink, TLanguageUpdate languageUpdate);

    void Run();

    // The version read at the start of Run(), or -1 when it could not be read.
    int StoredVersion() const { return FStoredVersion; }

private:
    void CreationStepA();
    void CreationStepB();
    bool ReadVersion();
    void RunUpgradeChain();
    bool RunStepScript(const QString &prefix, const QString &script);
    void CompleteSettingColumns();
    void SetVersion();
    void EnsureIndexes();
    // The web interface's users and its audit log.
    void EnsureWebTables();
    bool ExecBound(const QString &sql, const QVariantMap &values, QString *error = nullptr);

    QSqlDatabase FDatabase;
    TErrorSink FErrorSink;
    TLanguageUpdate FLanguageUpdate;
    int FStoredVersion = -1;
};
