#pragma once

#include "GroupPage.h"
#include "SystemGroups.h"

class TFileExchangeSettings;
class THub;
class TImportFolderGroup;
class TPageConnection;
class TProgramSettingsView;
class TWorkshopGroup;

// The administration's "System" page beside the choice of the system it
// configures: file exchange on the left, release and DMS settings on the
// right, and the import folder and web-service groups on the Connection tab.
// Its views show the hub's values and hand every change to the hub.
class TSystemPage : public TGroupPage
{
    Q_OBJECT

public:
    TSystemPage(THub &hub, TPageConnection *connection, QWidget *parent = nullptr);

    // The stored values, once the hub has started.
    void Load();
    void SetOkCaption(const QString &caption);

    const TSystemGroups &Groups() const { return FGroups; }
    TImportFolderGroup *ImportFolder() const { return FImportFolder; }
    TWorkshopGroup *Workshop() const { return FWorkshop; }
    TProgramSettingsView *ProgramSettings() const { return FProgramSettings; }

signals:
    void WriteFailed(const QString &message);

private:
    THub &FHub;
    TSystemGroups FGroups;
    TImportFolderGroup *FImportFolder = nullptr;
    TWorkshopGroup *FWorkshop = nullptr;
    TProgramSettingsView *FProgramSettings = nullptr;
    TFileExchangeSettings *FFileExchange = nullptr;
};
