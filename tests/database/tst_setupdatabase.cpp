#include <QSqlQuery>
#include <QtTest>

#include "AppContext.h"
#include "DataFolderSetup.h"
#include "Database.h"
#include "DbTestFolder.h"
#include "IniFile.h"
#include "MasterData.h"
#include "SettingStore.h"

// The setup tool builds "database/file.db" from the template: the program
// then starts on a database that needs no upgrade and has its master rows.
class TestSetupDatabase : public QObject
{
    Q_OBJECT

private slots:
    void setupCreatesACurrentDatabase();
    void upgradeAddsMissingTextsAndKeepsEditedOnes();
};

void TestSetupDatabase::setupCreatesACurrentDatabase()
{
    TDbTestFolder folder;
    const QString root = folder.Context().Paths().DirProgramData;
    TDataFolderSetup setup(root);
    QVERIFY2(setup.Run(), qPrintable(setup.Error()));
    QVERIFY(setup.Written().contains(QStringLiteral("database/file.db")));
    QVERIFY(!QFileInfo::exists(root + "/database/file.sql"));
    QVERIFY(!QFileInfo::exists(root + "/database/file.db.new"));

    {
        TDatabase module(folder.Context());
        QVERIFY(module.ConnectDatabase(folder.DatabaseFolder()));
        module.CheckDatabaseSchema();
        QCOMPARE(folder.Errors(), QStringList());
        QSqlQuery query(module.Database());
        QVERIFY(query.exec("SELECT Softwareversion FROM T_VERSION WHERE Id = 1") && query.next());
        QCOMPARE(query.value(0).toInt(), 422);
        QVERIFY(query.exec("SELECT COUNT(*) FROM T_QUALITY WHERE KMX BETWEEN 1 AND 36 AND POINT BETWEEN 1 AND 10")
            && query.next());
        QCOMPARE(query.value(0).toInt(), 360);
        QVERIFY(query.exec("SELECT COUNT(*) FROM T_QUALITYNAME") && query.next());
        QCOMPARE(query.value(0).toInt(), 99);
        QCOMPARE(module.MasterData().Username(42), QStringLiteral("042"));
        QCOMPARE(module.MasterData().ProduktQualityBezeichnung("045").Designation, QStringLiteral("Brake fl. 5"));
        TSettingRow settings;
        QCOMPARE(TSettingStore(module.ConnectionName()).Read(settings), TSettingStore::srRead);
        QVERIFY(module.MasterData().SaveUsername(42, QStringLiteral("kept")));
    }

    // Running setup again keeps the workshop's database.
    TDataFolderSetup again(root);
    QVERIFY(again.Run());
    QVERIFY(!again.Written().contains(QStringLiteral("database/file.db")));
    QVERIFY(TableRows(folder.DatabaseFile(), "T_USER").join('\n').contains("kept"));
}

// An installation from before the overview: its language file lacks the new
// numbers, and the workshop edited one text. Running the setup again (as the
// package does on an upgrade) adds the missing texts and keeps the edited one.
void TestSetupDatabase::upgradeAddsMissingTextsAndKeepsEditedOnes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    QVERIFY(QDir().mkpath(root + "/speech"));
    const QString english = root + "/speech/english.ini";
    {
        QFile file(english);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[MESSAGES]\r\n110=Old question\r\n[INDEX]\r\n1010=Okay!\r\n");
    }
    TDataFolderSetup setup(root);
    QVERIFY2(setup.Run(), qPrintable(setup.Error()));
    QCOMPARE(ReadIniString(english, "INDEX", "1010", ""), QStringLiteral("Okay!"));
    QCOMPARE(ReadIniString(english, "MESSAGES", "110", ""), QStringLiteral("Old question"));
    QCOMPARE(ReadIniString(english, "INDEX", "2013", ""), QStringLiteral("Overview"));
    QVERIFY(!ReadIniString(english, "MESSAGES", "120", "").isEmpty());

    // A second run finds nothing to add and leaves the file as it is.
    const QByteArray upgraded = [&] {
        QFile file(english);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TDataFolderSetup again(root);
    QVERIFY2(again.Run(), qPrintable(again.Error()));
    QFile file(english);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), upgraded);
}

QTEST_GUILESS_MAIN(TestSetupDatabase)
#include "tst_setupdatabase.moc"
