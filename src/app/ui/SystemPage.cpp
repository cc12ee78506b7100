/*
 * Builds the System page. It puts the import-folder group on the connection tab and a two-column
 * container on this page, then fills both through TSystemGroups::Create. Next it inserts the
 * workshop group and creates the program and file-exchange views, wiring their write failures to
 * WriteFailed. Load fills all views from the hub and the ini file.
 */
#include "SystemPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AppContext.h"
#include "DispensingReporting.h"
#include "FileExchangeSettings.h"
#include "Hub.h"
#include "ImportFolderGroup.h"
#include "PageConnection.h"
#include "ProgramSettingsView.h"
#include "WorkshopGroup.h"

namespace {

// A margin-free QVBoxLayout column; AddToColumn in SystemGroups depends on that layout type.
QWidget *Column(QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    return column;
}

} // namespace

TSystemPage::TSystemPage(THub &hub, TPageConnection *connection, QWidget *parent)
    : TGroupPage(parent)
    , FHub(hub)
{
    // The edit's value goes through the hub's setter. The hub's ImportFolderChanged then writes
    // the value in effect back into the edit.
    FImportFolder =
        new TImportFolderGroup([this](const QString &folder) { return FHub.SetImportFolder(folder); }, connection);
    connection->AddGroup(FImportFolder);
    connect(&FHub, &THub::ImportFolderChanged, FImportFolder->Edit(), &QLineEdit::setText);

    auto *columns = new QWidget(this);
    QWidget *left = Column(columns);
    QWidget *right = Column(columns);
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    AddGroup(columns);
    // Called only once the columns have their layouts, because Create adds groups into them.
    FGroups = TSystemGroups::Create(connection, left, right);

    const TIniFile ini = FHub.Context().Ini();
    FWorkshop = new TWorkshopGroup(
        ini, [this] { return FHub.Software(); }, [this] { return FHub.Starting(); }, left);
    // Index 1 puts the workshop group between the file-name group and the order-list group, which
    // Create already added.
    static_cast<QVBoxLayout *>(left->layout())->insertWidget(1, FWorkshop);
    // Stretches go in after all groups, so the groups stay at the top of each column.
    static_cast<QVBoxLayout *>(left->layout())->addStretch();
    static_cast<QVBoxLayout *>(right->layout())->addStretch();
    connect(FWorkshop, &TWorkshopGroup::WriteFailed, this, &TSystemPage::WriteFailed);

    FProgramSettings = new TProgramSettingsView(FHub, FGroups, this);
    // The lambdas read the hub's software and start state on each call, not once at construction.
    FFileExchange = new TFileExchangeSettings(
        FGroups, ini, FHub.Reporting().ExportDirectory(), [this] { return FHub.Software(); },
        [this] { return FHub.Starting(); }, this);
    connect(FFileExchange, &TFileExchangeSettings::WriteFailed, this, &TSystemPage::WriteFailed);
    connect(FWorkshop, &TWorkshopGroup::WorkshopnumberStored, FFileExchange, &TFileExchangeSettings::ShowPreview);
    // The file-name preview is redrawn when a new workshop number is stored and when the system
    // changes.
    connect(&FHub, &THub::SoftwareChanged, FFileExchange, &TFileExchangeSettings::ShowPreview);
}

void TSystemPage::Load()
{
    FImportFolder->Edit()->setText(FHub.ImportFolder());
    FWorkshop->LoadWorkshopnumber();
    FFileExchange->Load();
    FProgramSettings->Load();
    // The extended-fields box is ticked from the ExtendedXml flag in the ini's Administration
    // section.
    FWorkshop->ExtendedFields()->setChecked(
        FHub.Context().Ini().ReadFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml")));
}

void TSystemPage::SetOkCaption(const QString &caption)
{
    FImportFolder->SetOkCaption(caption);
    FWorkshop->SetOkCaption(caption);
}
