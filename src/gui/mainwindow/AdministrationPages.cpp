/*
 * Builds the Administration tab widget from the password, software, debug-settings, system and
 * database pages, forwards the system page's write failures and links the database page's backup
 * folder to the settings facade in both directions. The two debug checkboxes write their [DEBUG]
 * keys only when toggled after the hub has finished starting.
 */
#include "AdministrationPages.h"

#include <QCheckBox>

#include "AppContext.h"
#include "DebugSettings.h"
#include "Hub.h"
#include "LanguageTags.h"
#include "PageDatabase.h"
#include "PageDebugSettings.h"
#include "PagePassword.h"
#include "PageSoftware.h"
#include "SettingsFacade.h"
#include "SystemPage.h"

TAdministrationPages::TAdministrationPages(THub &hub, TPageConnection *connection, QWidget *parent)
    : QTabWidget(parent)
    , FHub(hub)
    , FPassword(new TPagePassword(this))
    , FSoftware(new TPageSoftware(this))
    , FDebugSettings(new TPageDebugSettings(this))
    , FSystem(new TSystemPage(hub, connection, this))
    , FDatabase(new TPageDatabase(hub.Backup(), hub.Context().Paths().DirUserDataDatabase, this))
{
    connect(FSystem, &TSystemPage::WriteFailed, this, &TAdministrationPages::WriteFailed);
    TSettingsFacade &settings = hub.Settings();
    // The setter captures the facade by reference, so the hub must outlive this page.
    FDatabase->SetFolderSetter([&settings](const QString &folder) { return settings.SetBackupFolder(folder); });
    connect(&settings, &TSettingsFacade::BackupFolderChanged, FDatabase, &TPageDatabase::ShowFolder);
    addTab(FPassword, QStringLiteral("Passwort"));
    addTab(FSoftware, QStringLiteral("Software"));
    addTab(FDebugSettings, QStringLiteral("Debug Settings"));
    addTab(FSystem, QStringLiteral("System"));
    // The tags are set by index before the Database page is added; index 2 is the debug-settings
    // page, which starts hidden.
    SetTabTag(this, 0, 2020);
    SetTabTag(this, 1, 2021);
    SetTabTag(this, 2, 2022);
    setTabVisible(2, false);
    addTab(FDatabase, QStringLiteral("Database"));

    // The boxes show what the first show read; only later clicks are settings.
    const TIniFile ini = FHub.Context().Ini();
    connect(FDebugSettings->XmlTest(), &QCheckBox::toggled, this, [this, ini](bool on) {
        if (!FHub.Starting())
            TDebugSettings::WriteXmlTest(ini, on);
    });
    connect(FDebugSettings->DebugStart(), &QCheckBox::toggled, this, [this, ini](bool on) {
        if (!FHub.Starting())
            TDebugSettings::WriteOnStart(ini, on);
    });
}

void TAdministrationPages::ShowDebugSettings(const TDebugSettings &settings)
{
    FDebugSettings->XmlTest()->setVisible(settings.SectionExists);
    FDebugSettings->DebugStart()->setVisible(settings.SectionExists);
    // setChecked emits toggled only when the state actually changes; such signals during the start
    // are not written back.
    FDebugSettings->XmlTest()->setChecked(settings.XmlTest);
    FDebugSettings->DebugStart()->setChecked(settings.OnStart);
}

// SetDebugSettingsVisible looks the page up by widget, not by a fixed index.
void TAdministrationPages::SetDebugSettingsVisible(bool visible) { setTabVisible(indexOf(FDebugSettings), visible); }
