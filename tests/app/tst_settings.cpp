/*
 * Tests TSettings, a keyed store of typed items saved as key|kind|value lines with CRLF endings,
 * where kind 0 is a string, 1 an integer and 2 a bool. Register adds the application's five
 * settings, with folders derived from the temporary folder, before each Load. The cases cover a
 * save of defaults, round trips, unknown keys, the scratch item returned for a key that does not
 * match, how a bad line stops loading, that a file which failed to load is never saved over, the
 * change callback and values holding a bar.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "DataPaths.h"
#include "Settings.h"
#include "SettingsKeys.h"

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void freshInstallationKeepsDefaultsAndSavesFiveLines();
    void roundTripKeepsValuesAndKinds();
    void loadSkipsUnknownKeysAndTakesOverKinds();
    void misspeltKeyGivesScratchEntryWithLastLineRead();
    void badLineEndsLoadingButKeepsEarlierValues();
    void fileThatCouldNotBeReadIsNeverSavedOver();
    void changeListenerReportsOldAndNewText_data();
    void changeListenerReportsOldAndNewText();
    void valueWithBarIsCutWhenLoaded();

private:
    void Register(TSettings &settings) const;
    void WriteFile(const QByteArray &content) const;

    QTemporaryDir *FDir = nullptr;
    QString FFile;
};

void TestSettings::init()
{
    FDir = new QTemporaryDir;
    FFile = FDir->filePath(QStringLiteral("settings.txt"));
}

void TestSettings::cleanup()
{
    delete FDir;
    FDir = nullptr;
}

void TestSettings::Register(TSettings &settings) const
{
    // Both paths are the temporary folder, so the default folders become its backup/ and log/
    // subfolders.
    RegisterApplicationSettings(settings, TDataPaths::Compute(FDir->path(), FDir->path()));
}

void TestSettings::WriteFile(const QByteArray &content) const
{
    QFile f(FFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestSettings::freshInstallationKeepsDefaultsAndSavesFiveLines()
{
    TSettings settings(FFile);
    Register(settings);
    // Loading a file that does not exist still succeeds and keeps the defaults.
    QVERIFY(settings.Load(FFile));
    QCOMPARE(settings.GetValue(KEY_LOGGER_ACTIVE).AsBool(), false);
    QCOMPARE(settings.GetValue(KEY_BACKUPFILES_ACTIVE).AsBool(), false);
    QCOMPARE(settings.GetValue(KEY_AUTORESTART_ACTIVE).AsBool(), false);
    QVERIFY(settings.Save());

    QFile f(FFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lines follow registration order; bools save with kind 2 and value 0, strings with kind 0,
    // each line ending in CRLF.
    const QByteArray expected = "BackupFiles.Active|2|0\r\n"
                                "BackupFiles.Folder|0|"
        + (FDir->path() + "/backup/\r\n").toLatin1()
        + "Logger.Active|2|0\r\n"
          "Logger.Folder|0|"
        + (FDir->path() + "/log/\r\n").toLatin1() + "AutoRestart.Active|2|0\r\n";
    QCOMPARE(f.readAll(), expected);
}

void TestSettings::roundTripKeepsValuesAndKinds()
{
    {
        TSettings settings(FFile);
        Register(settings);
        settings.GetValue(KEY_LOGGER_ACTIVE).SetAsBool(true);
        settings.GetValue(KEY_LOGGER_FOLDER).SetAsString(QStringLiteral("D:\\logs\\"));
        // Setting an integer on a bool item turns it into an integer item, and the reload keeps
        // that kind.
        settings.GetValue(KEY_AUTORESTART_ACTIVE).SetAsInteger(7);
        QVERIFY(settings.Save());
    }
    TSettings reloaded(FFile);
    Register(reloaded);
    QVERIFY(reloaded.Load(FFile));
    QCOMPARE(reloaded.GetValue(KEY_LOGGER_ACTIVE).Kind(), skBool);
    QCOMPARE(reloaded.GetValue(KEY_LOGGER_ACTIVE).AsBool(), true);
    // true exports as -1.
    QCOMPARE(reloaded.GetValue(KEY_LOGGER_ACTIVE).ExportLine(), QStringLiteral("Logger.Active|2|-1"));
    QCOMPARE(reloaded.GetValue(KEY_LOGGER_FOLDER).AsString(), QStringLiteral("D:\\logs\\"));
    QCOMPARE(reloaded.GetValue(KEY_AUTORESTART_ACTIVE).Kind(), skInteger);
    QCOMPARE(reloaded.GetValue(KEY_AUTORESTART_ACTIVE).AsInteger(), 7);
}

void TestSettings::loadSkipsUnknownKeysAndTakesOverKinds()
{
    // The unknown first line is skipped without adding an item; kind 1 in the file turns the bool
    // item into an integer one, and its value 1 reads as true.
    WriteFile("Old.Setting|0|whatever\r\nLogger.Folder|0|D:\\logs\\\r\nLogger.Active|1|1\r\n");
    TSettings settings(FFile);
    Register(settings);
    QVERIFY(settings.Load(FFile));
    QCOMPARE(settings.Count(), 5);
    QCOMPARE(settings.GetValue(KEY_LOGGER_FOLDER).AsString(), QStringLiteral("D:\\logs\\"));
    QCOMPARE(settings.GetValue(KEY_LOGGER_ACTIVE).Kind(), skInteger);
    QCOMPARE(settings.GetValue(KEY_LOGGER_ACTIVE).AsBool(), true);
}

void TestSettings::misspeltKeyGivesScratchEntryWithLastLineRead()
{
    WriteFile("Logger.Active|2|-1\r\nBackupFiles.Folder|0|/srv/copies/\r\n");
    TSettings settings(FFile);
    Register(settings);
    QVERIFY(settings.Load(FFile));
    // Keys match case-sensitively here, so this finds no item and returns the scratch entry, which
    // holds the last line loaded: BackupFiles.Folder.
    TSettingItem &scratch = settings.GetValue(QStringLiteral("logger.active"));
    QCOMPARE(scratch.Key(), QStringLiteral("BackupFiles.Folder"));
    QCOMPARE(scratch.AsString(), QStringLiteral("/srv/copies/"));
}

void TestSettings::badLineEndsLoadingButKeepsEarlierValues()
{
    WriteFile("Logger.Active|2|-1\r\nBackupFiles.Active|2|maybe\r\nAutoRestart.Active|2|-1\r\n");
    TSettings settings(FFile);
    Register(settings);
    QString error;
    QVERIFY(!settings.Load(FFile, &error));
    QVERIFY(error.contains(QStringLiteral("maybe")));
    QCOMPARE(settings.GetValue(KEY_LOGGER_ACTIVE).AsBool(), true);
    QCOMPARE(settings.GetValue(KEY_AUTORESTART_ACTIVE).AsBool(), false);
}

// One bad first line stops the load; the good lines after it must survive the
// run, or the close would write the defaults over them (logging switched off).
void TestSettings::fileThatCouldNotBeReadIsNeverSavedOver()
{
    const QByteArray content = "Logger.Active|two|-1\r\nLogger.Folder|0|D:/logs/\r\nAutoRestart.Active|2|-1\r\n";
    WriteFile(content);
    TSettings settings(FFile);
    Register(settings);
    QString error;
    QVERIFY(!settings.Load(FFile, &error));
    QVERIFY2(
        error.contains(QStringLiteral("line 1")) && error.contains(QStringLiteral("kept as it is")), qPrintable(error));
    // Even after a change, both forms of Save refuse, and the file keeps its exact bytes.
    settings.GetValue(KEY_AUTORESTART_ACTIVE).SetAsBool(false);
    QVERIFY(!settings.Save());
    QVERIFY(!settings.Save(FFile));
    QFile file(FFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Another store that reads the same file fine saves it as usual.
    WriteFile("Logger.Active|2|-1\r\n");
    TSettings good(FFile);
    Register(good);
    QVERIFY(good.Load(FFile));
    QVERIFY(good.Save());
}

void TestSettings::changeListenerReportsOldAndNewText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expectedOld");
    QTest::addColumn<QString>("expectedNew");
    // A bool reports its old and new values as saved text, 0 and -1.
    QTest::newRow("bool") << KEY_LOGGER_ACTIVE << "0"
                          << "-1";
    QTest::newRow("string") << KEY_LOGGER_FOLDER << "/log/"
                            << "/var/log/tarvex/";
}

void TestSettings::changeListenerReportsOldAndNewText()
{
    QFETCH(QString, key);
    QFETCH(QString, expectedOld);
    QFETCH(QString, expectedNew);
    // A store with no file, items added by hand.
    TSettings settings;
    settings.Add(KEY_LOGGER_ACTIVE, skBool, false);
    settings.Add(KEY_LOGGER_FOLDER, skString, QStringLiteral("/log/"));
    QStringList reports;
    // The callback receives key, old and new text; a single change must give exactly one report.
    settings.SetOnChangeSettings([&](const QString &k, const QString &o, const QString &n) {
        reports.append(k + QLatin1Char('|') + o + QLatin1Char('|') + n);
    });
    if (settings.GetValue(key).Kind() == skBool)
        settings.GetValue(key).SetAsBool(true);
    else
        settings.GetValue(key).SetAsString(expectedNew);
    QCOMPARE(reports, QStringList { key + QLatin1Char('|') + expectedOld + QLatin1Char('|') + expectedNew });
}

void TestSettings::valueWithBarIsCutWhenLoaded()
{
    // The value is cut at the next bar, so "/a|b/" loads as "/a".
    WriteFile("Logger.Folder|0|/a|b/\r\n");
    TSettings settings(FFile);
    Register(settings);
    QVERIFY(settings.Load(FFile));
    QCOMPARE(settings.GetValue(KEY_LOGGER_FOLDER).AsString(), QStringLiteral("/a"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
