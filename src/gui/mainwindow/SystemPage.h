#pragma once

#include <QList>

#include "GroupPage.h"

class TAdminLockView;
class TCoswareGroup;
class TDracarGroup;
class TExportFolderGroup;
class TFileNamesGroup;
class THub;
class THubSwitchGroup;
class TImportFolderGroup;
class TPageConnection;
class TQntGroup;
class TRamosGroup;
class TReleaseModeGroup;
class TSystemGroup;
class TVolvoGroup;
class TWebServiceGroup;
class TWegosGroup;
class TWorkshopGroup;
class TXmlSettingsGroup;

// The administration's "System" page beside the choice of the system it
// configures: file exchange on the left, release and DMS settings on the
// right, and the import folder and the DMS access groups on the Connection
// tab. Each group shows the hub's values and hands every change to the hub;
// each decides itself what of it the chosen system shows.
class TSystemPage : public TGroupPage
{
    Q_OBJECT

public:
    TSystemPage(THub &hub, TPageConnection *connection, QWidget *parent = nullptr);

    // The hub's switches as the window starts; the rest waits for Load.
    void ShowSettings();
    // The stored values, once the hub has started.
    void Load();
    void SetOkCaption(const QString &caption);
    // The folder groups and the Visma option are the administrator's.
    void Protect(TAdminLockView &lock);

    // Every part of both pages that follows the connected system.
    const QList<TSystemGroup *> &Groups() const { return FGroups; }
    TImportFolderGroup *ImportFolder() const { return FImportFolder; }
    TWorkshopGroup *Workshop() const { return FWorkshop; }
    TFileNamesGroup *FileNames() const { return FFileNames; }
    TReleaseModeGroup *ReleaseMode() const { return FReleaseMode; }
    TExportFolderGroup *ExportFolder() const { return FExportFolder; }
    TCoswareGroup *Cosware() const { return FCosware; }
    TXmlSettingsGroup *XmlSettings() const { return FXmlSettings; }
    TWebServiceGroup *WebService() const { return FWebService; }
    TQntGroup *Qnt() const { return FQnt; }
    TDracarGroup *Dracar() const { return FDracar; }
    TRamosGroup *Ramos() const { return FRamos; }
    TWegosGroup *Wegos() const { return FWegos; }
    TVolvoGroup *Volvo() const { return FVolvo; }

signals:
    void WriteFailed(const QString &message);

private:
    void CreateConnectionGroups(TPageConnection *connection);

    THub &FHub;
    QList<TSystemGroup *> FGroups;
    QList<THubSwitchGroup *> FSwitches;
    TImportFolderGroup *FImportFolder = nullptr;
    TWorkshopGroup *FWorkshop = nullptr;
    TFileNamesGroup *FFileNames = nullptr;
    TReleaseModeGroup *FReleaseMode = nullptr;
    TExportFolderGroup *FExportFolder = nullptr;
    TCoswareGroup *FCosware = nullptr;
    TXmlSettingsGroup *FXmlSettings = nullptr;
    TWebServiceGroup *FWebService = nullptr;
    TQntGroup *FQnt = nullptr;
    TDracarGroup *FDracar = nullptr;
    TRamosGroup *FRamos = nullptr;
    TWegosGroup *FWegos = nullptr;
    TVolvoGroup *FVolvo = nullptr;
};
