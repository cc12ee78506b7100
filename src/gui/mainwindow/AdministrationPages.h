#pragma once

#include <QTabWidget>

struct TDebugSettings;
class THub;
class TPageConnection;
class TPageDatabase;
class TPageDebugSettings;
class TPagePassword;
class TPageSoftware;
class TSystemPage;

// The Administration tab: password, choice of the system, the [DEBUG] options
// (service installations only), the System page with the settings of the
// chosen system, and the database backup page. The unit administration page
// joins it later.
class TAdministrationPages : public QTabWidget
{
    Q_OBJECT

public:
    // The System page also places its Connection-tab groups on connection.
    TAdministrationPages(THub &hub, TPageConnection *connection, QWidget *parent = nullptr);

    TPagePassword *Password() const { return FPassword; }
    TPageSoftware *Software() const { return FSoftware; }
    TPageDebugSettings *DebugSettings() const { return FDebugSettings; }
    TSystemPage *System() const { return FSystem; }
    TPageDatabase *Database() const { return FDatabase; }

    // The [DEBUG] options as read at the first show; their boxes exist only
    // where the section does.
    void ShowDebugSettings(const TDebugSettings &settings);
    void SetDebugSettingsVisible(bool visible);

signals:
    void WriteFailed(const QString &message);

private:
    THub &FHub;
    TPagePassword *FPassword = nullptr;
    TPageSoftware *FSoftware = nullptr;
    TPageDebugSettings *FDebugSettings = nullptr;
    TSystemPage *FSystem = nullptr;
    TPageDatabase *FDatabase = nullptr;
};
