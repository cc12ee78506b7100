/*
 * Builds the System page from a two-column area of groups on this page and a set of connection
 * groups placed on the given connection page. Each group is collected into FGroups, so a caller
 * can pass every connected-system change on to them. The constructor also routes each group's
 * WriteFailed to the page's own signal and refreshes the file-name preview whenever the workshop
 * number is stored or the software changes. ShowSettings and Load fill the groups from the hub
 * after construction, and Protect hands the folder controls and the Visma option to the admin
 * lock.
 */
#include "SystemPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AdminLockView.h"
#include "AppContext.h"
#include "CoswareGroup.h"
#include "DispensingReporting.h"
#include "DracarGroup.h"
#include "ExportFolderGroup.h"
#include "FileNamesGroup.h"
#include "Hub.h"
#include "HubSwitchGroup.h"
#include "ImportFolderGroup.h"
#include "PageConnection.h"
#include "QntGroup.h"
#include "RamosGroup.h"
#include "ReleaseModeGroup.h"
#include "SettingsFacade.h"
#include "VolvoGroup.h"
#include "WebServiceGroup.h"
#include "WegosGroup.h"
#include "WorkshopGroup.h"
#include "XmlSettingsGroup.h"

namespace {

// A column of groups. The file column holds only file groups: without them
// the other column takes the whole page instead of leaving half of it empty.
class TColumn : public QWidget, public TSystemGroup
{
public:
    TColumn(bool TSoftwareProfile::*shownWith, QWidget *parent)
        : QWidget(parent)
        , FShownWith(shownWith)
    {
        (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    }

    // The constructor always gives the column a QVBoxLayout, so this cast holds.
    void Add(QWidget *group) { static_cast<QVBoxLayout *>(layout())->addWidget(group); }
    void ShowFor(TSoftware software) override
    {
        // The right column is built with a null flag, so it never hides for any system.
        if (FShownWith)
            setVisible(SoftwareProfile(software).*FShownWith);
    }

private:
    bool TSoftwareProfile::*FShownWith = nullptr;
};

} // namespace

TSystemPage::TSystemPage(THub &hub, TPageConnection *connection, QWidget *parent)
    : TGroupPage(parent)
    , FHub(hub)
{
    // The workshop group keeps its own copy of this ini object.
    const TIniFile ini = FHub.Context().Ini();
    // These lambdas ask the hub at each call, so the groups see the current system and start
    // state, not the ones at construction.
    auto software = [this] { return FHub.Software(); };
    auto starting = [this] { return FHub.Starting(); };
    // Connection groups are built first, so FGroups lists them ahead of this page's groups.
    CreateConnectionGroups(connection);

    auto *columns = new QWidget(this);
    // The left column holds only file groups and hides with them; the right one has no flag.
    auto *left = new TColumn(&TSoftwareProfile::Files, columns);
    auto *right = new TColumn(nullptr, columns);
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    // Equal stretch gives both columns half the width when both are shown.
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    AddGroup(columns);

    FFileNames = new TFileNamesGroup(ini, software, left);
    FWorkshop = new TWorkshopGroup(ini, software, starting, left);
    // FSwitches keeps this order: index 0 is delete-after-dispensing (left), 1 is the program
    // switch and 2 is the transfer switch (right). The loops and the FGroups list below rely on
    // these indexes.
    FSwitches.append(THubSwitchGroup::CreateDeleteAfterDispensing(FHub, left));
    FReleaseMode = new TReleaseModeGroup(FHub, right);
    FSwitches.append(THubSwitchGroup::CreateProgram(FHub, right));
    FSwitches.append(THubSwitchGroup::CreateTransfer(FHub, right));
    FXmlSettings = new TXmlSettingsGroup(right);
    FExportFolder = new TExportFolderGroup(FHub.Reporting().ExportDirectory(), right);
    FCosware = new TCoswareGroup(ini, starting, right);
    // The order of the Add calls is the top-to-bottom order within each column.
    for (QWidget *group : std::initializer_list<QWidget *> { FFileNames, FWorkshop, FSwitches.at(0) })
        left->Add(group);
    for (QWidget *group : std::initializer_list<QWidget *> {
             FReleaseMode, FSwitches.at(1), FSwitches.at(2), FXmlSettings, FExportFolder, FCosware })
        right->Add(group);
    // The trailing stretch keeps the groups packed at the top of each column.
    static_cast<QVBoxLayout *>(left->layout())->addStretch();
    static_cast<QVBoxLayout *>(right->layout())->addStretch();
    // The right column and the program switch (FSwitches index 1) are not added here, so callers
    // of Groups never reach them.
    FGroups += { left, FFileNames, FWorkshop, FSwitches.at(0), FReleaseMode, FSwitches.at(2), FXmlSettings,
        FExportFolder, FCosware };

    connect(FWorkshop, &TWorkshopGroup::WriteFailed, this, &TSystemPage::WriteFailed);
    connect(FFileNames, &TFileNamesGroup::WriteFailed, this, &TSystemPage::WriteFailed);
    connect(FCosware, &TCoswareGroup::WriteFailed, this, &TSystemPage::WriteFailed);
    connect(FReleaseMode, &TReleaseModeGroup::WriteFailed, this, &TSystemPage::WriteFailed);
    // A stored workshop number and a software change both redraw the file-name preview.
    connect(FWorkshop, &TWorkshopGroup::WorkshopnumberStored, FFileNames, &TFileNamesGroup::ShowPreview);
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, FFileNames, &TFileNamesGroup::ShowPreview);
}

void TSystemPage::CreateConnectionGroups(TPageConnection *connection)
{
    // A folder chosen in the group is written through the hub's settings, and the group takes the
    // connection page as its parent.
    FImportFolder = new TImportFolderGroup(
        [this](const QString &folder) { return FHub.Settings().SetImportFolder(folder); }, connection);
    // An import folder set elsewhere in the settings shows in the edit at once.
    connect(&FHub.Settings(), &TSettingsFacade::ImportFolderChanged, FImportFolder->Edit(), &QLineEdit::setText);
    FWebService = new TWebServiceGroup(connection);
    FRamos = new TRamosGroup(FHub.Ramos(), connection);
    FQnt = new TQntGroup(connection);
    FDracar = new TDracarGroup(FHub.Dracar(), connection);
    FWegos = new TWegosGroup(FHub.Wegos(), connection);
    FVolvo = new TVolvoGroup(FHub.Volvo(), connection);
    for (TSystemGroupBox *group : std::initializer_list<TSystemGroupBox *> {
             FImportFolder, FWebService, FRamos, FQnt, FDracar, FWegos, FVolvo }) {
        // Each group is placed on the connection page and also follows the connected system
        // through FGroups.
        connection->AddGroup(group);
        FGroups.append(group);
    }
}

void TSystemPage::ShowSettings()
{
    // Only the release mode and the switches are shown here; the values read from the ini wait for
    // Load.
    FReleaseMode->ShowReleaseMode();
    for (THubSwitchGroup *group : std::as_const(FSwitches))
        group->Load();
}

void TSystemPage::Load()
{
    // Reads every stored value into its group.
    FImportFolder->Edit()->setText(FHub.Settings().ImportFolder());
    FWorkshop->LoadWorkshopnumber();
    FFileNames->Load();
    FReleaseMode->Load();
    FExportFolder->Load();
    FCosware->Load();
    for (THubSwitchGroup *group : std::as_const(FSwitches))
        group->Load();
    // setChecked emits toggled only when the state changes. The workshop group's handler then
    // writes the flag back unless the hub reports that it is starting.
    FWorkshop->ExtendedFields()->setChecked(
        FHub.Context().Ini().ReadFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml")));
}

void TSystemPage::SetOkCaption(const QString &caption)
{
    FImportFolder->SetOkCaption(caption);
    FWorkshop->SetOkCaption(caption);
}

void TSystemPage::Protect(TAdminLockView &lock)
{
    // These six folder controls come under the admin lock.
    for (QWidget *control : std::initializer_list<QWidget *> { FImportFolder->Edit(), FImportFolder->SelectButton(),
             FImportFolder->SaveButton(), FExportFolder->Edit(), FExportFolder->SelectButton(),
             FExportFolder->SaveButton() })
        lock.AddProtectedControl(control);
    // The lock gets lambdas that read the connected software at the time it checks, not now.
    lock.SetVismaOption(FReleaseMode->VismaOnlyOrderNumbers(), [this] { return FHub.Software(); });
    lock.SetImportFolder(FImportFolder, [this] { return FHub.Software(); });
}
