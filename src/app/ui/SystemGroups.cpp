/*
 * Builds every widget of TSystemGroups and places it. The web-service, RAMOS, QNT, DRACAR+, WEGOS
 * and VOLVO groups go onto the connection page. The file-name and order-list groups fill the left
 * column in that order. Release mode, program, EDV, XML, export folder and COSware fill the right
 * column. Each caption gets a numeric tag through the helpers, and many widgets get an object
 * name. Qt parents own all widgets; the returned struct only holds pointers to them.
 */
#include "SystemGroups.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "GroupPage.h"
#include "LanguageTags.h"

namespace {

// New group box with a caption and a tag, owned by parent.
QGroupBox *Group(const QString &title, int tag, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    SetTag(group, tag);
    return group;
}

// New label with its text and tag, owned by parent.
QLabel *Label(const QString &text, int tag, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    SetTag(label, tag);
    return label;
}

// Works for any button class with a (text, parent) constructor. Create uses QPushButton, QCheckBox
// and QRadioButton.
template <typename TButton> TButton *Button(const QString &text, int tag, QWidget *parent)
{
    auto *button = new TButton(text, parent);
    SetTag(button, tag);
    return button;
}

// Labelled edits for a group whose fields its subsystem fills in, with the
// group's save button where it has one.
void AddFields(QGroupBox *group, std::initializer_list<std::pair<const char *, int>> fields, bool withSave)
{
    // The form layout is installed on the group itself. Each pair gives a label's UTF-8 text and
    // tag, and each row gets a new edit that is not kept in TSystemGroups.
    auto *form = new QFormLayout(group);
    for (const auto &[text, tag] : fields)
        form->addRow(Label(QString::fromUtf8(text), tag, group), new QLineEdit(group));
    // Only groups that store their own values get a marked save button, in an unlabelled last row.
    if (withSave) {
        auto *save = new QPushButton(QStringLiteral("Speichern"), group);
        MarkSaveButton(save);
        form->addRow(QString(), save);
    }
}

// Assumes the column's layout is a QVBoxLayout, as SystemPage's Column makes it. The cast is
// unchecked, so any other layout type would break here.
void AddToColumn(QWidget *column, QWidget *group) { static_cast<QVBoxLayout *>(column->layout())->addWidget(group); }

} // namespace

// Connection groups are built first, then the left column and then the right one. The order of the
// AddToColumn calls is the top-to-bottom order on the page.
TSystemGroups TSystemGroups::Create(TGroupPage *connection, QWidget *left, QWidget *right)
{
    TSystemGroups g;

    g.WebService = Group(QStringLiteral("Web Service"), 2220, connection);
    g.WebService->setObjectName(QStringLiteral("GroupBoxWebService"));
    // Grid rows: 0 to 2 hold label and edit for URL, user and password, row 3 the button row, and
    // row 4 the alive-test result across both columns.
    auto *web = new QGridLayout(g.WebService);
    g.WebUrlLabel = Label(QStringLiteral("URL"), 2221, g.WebService);
    g.WebUserLabel = Label(QStringLiteral("Benutzer"), 2222, g.WebService);
    g.WebPasswordLabel = Label(QStringLiteral("Passwort"), 2223, g.WebService);
    g.AliveTest = Button<QPushButton>(QStringLiteral("Verbindungstest"), 2224, g.WebService);
    g.VaudisXAdmin = Button<QPushButton>(QStringLiteral("VaudisX Admin"), 2225, g.WebService);
    g.ApiService = new QLineEdit(g.WebService);
    // The fields themselves belong to the web-service settings; their
    // labels change with the system.
    auto *password = new QLineEdit(g.WebService);
    // The password is masked while typed. Only PasswordEdit points to this edit.
    password->setEchoMode(QLineEdit::Password);
    g.UrlEdit = new QLineEdit(g.WebService);
    g.UserEdit = new QLineEdit(g.WebService);
    g.PasswordEdit = password;
    g.UrlEdit->setObjectName(QStringLiteral("EditUrl"));
    // URL input is capped at 250 characters; user and password at 100 each.
    g.UrlEdit->setMaxLength(250);
    g.UserEdit->setObjectName(QStringLiteral("EditAliveUsername"));
    g.UserEdit->setMaxLength(100);
    g.PasswordEdit->setObjectName(QStringLiteral("EditAlivePassword"));
    g.PasswordEdit->setMaxLength(100);
    g.ApiService->setObjectName(QStringLiteral("LabeledEditAPIservice"));
    g.ApiService->setPlaceholderText(QStringLiteral("API-Service"));
    g.AliveResult = new QLabel(g.WebService);
    g.AliveResult->setObjectName(QStringLiteral("LabelAliveResultText"));
    // The result text can be selected with the mouse, so it can be copied.
    g.AliveResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    web->addWidget(g.WebUrlLabel, 0, 0);
    web->addWidget(g.UrlEdit, 0, 1);
    web->addWidget(g.WebUserLabel, 1, 0);
    web->addWidget(g.UserEdit, 1, 1);
    web->addWidget(g.WebPasswordLabel, 2, 0);
    web->addWidget(password, 2, 1);
    // Rows 3 and 4 are filled in reverse order: the button row is added last, at row 3.
    web->addWidget(g.AliveResult, 4, 0, 1, 2);
    auto *webButtons = new QHBoxLayout;
    webButtons->addWidget(g.AliveTest);
    webButtons->addWidget(g.VaudisXAdmin);
    webButtons->addWidget(g.ApiService);
    webButtons->addStretch();
    web->addLayout(webButtons, 3, 0, 1, 2);
    // Only the web-service group is added here. The other connection groups are added together
    // below, after they are built.
    connection->AddGroup(g.WebService);

    g.Ramos = Group(QStringLiteral("RAMOS Web Service"), 2230, connection);
    g.Ramos->setObjectName(QStringLiteral("GroupBoxRamos"));
    g.Qnt = Group(QStringLiteral("Maximo/SAP ERP Empfänger"), 2231, connection);
    g.Qnt->setObjectName(QStringLiteral("GroupBoxQNT"));
    g.Dracar = Group(QStringLiteral("DRACAR+ Mechanikernummer"), 2232, connection);
    g.Dracar->setObjectName(QStringLiteral("GroupBoxDracar"));
    g.Wegos = Group(QStringLiteral("WEGOS"), 2233, connection);
    g.Wegos->setObjectName(QStringLiteral("GroupBoxWEGOS"));
    // The WEGOS and VOLVO groups each hold a single button that ApplyDebugControls shows only in
    // debug mode.
    g.WegosDebug = Button<QPushButton>(QStringLiteral("WEGOS Debug"), 2235, g.Wegos);
    (new QHBoxLayout(g.Wegos))->addWidget(g.WegosDebug);
    g.Volvo = Group(QStringLiteral("VOLVO GDS"), 2234, connection);
    g.Volvo->setObjectName(QStringLiteral("GroupBoxVOLVO"));
    g.VolvoMenu = Button<QPushButton>(QStringLiteral("VOLVO GDS Menü"), 2236, g.Volvo);
    (new QHBoxLayout(g.Volvo))->addWidget(g.VolvoMenu);
    // The RAMOS and DRACAR+ groups are filled by their connectors' views.
    AddFields(g.Qnt, { { "Empfänger", 2237 }, { "Standort (SiteID)", 2238 } }, true);
    // Adds the groups below the web-service group in this fixed order.
    for (QGroupBox *group : { g.Ramos, g.Qnt, g.Dracar, g.Wegos, g.Volvo })
        connection->AddGroup(group);

    // Grid rows: 0 order file with save button, 1 default import name, 2 data file with save, 3
    // default export name, 4 standard-values button, 5 and 6 the company and transaction hints
    // across all three columns.
    g.FileNames = Group(QStringLiteral("Dateinamen"), 2301, left);
    g.FileNames->setObjectName(QStringLiteral("GroupBoxFileNames"));
    auto *files = new QGridLayout(g.FileNames);
    g.OrderFileLabel = Label(QStringLiteral("Auftragsdatei"), 2302, g.FileNames);
    g.DataFileLabel = Label(QStringLiteral("Datendatei"), 2303, g.FileNames);
    // The data-file edit starts with "Transact.txt" as its text.
    g.DataFileEdit = new QLineEdit(QStringLiteral("Transact.txt"), g.FileNames);
    g.OrderFileEdit = new QLineEdit(g.FileNames);
    g.OrderFileEdit->setObjectName(QStringLiteral("EditOrderFile"));
    g.OrderFileSave = new QPushButton(QStringLiteral("Speichern"), g.FileNames);
    g.OrderFileSave->setObjectName(QStringLiteral("ButtonSaveOrderFile"));
    MarkSaveButton(g.OrderFileSave);
    g.DataFileSave = new QPushButton(QStringLiteral("Speichern"), g.FileNames);
    g.DataFileSave->setObjectName(QStringLiteral("ButtonSaveDataFile"));
    MarkSaveButton(g.DataFileSave);
    g.StandardValues = Button<QPushButton>(QStringLiteral("Standard Werte"), 2304, g.FileNames);
    g.StandardValues->setObjectName(QStringLiteral("ButtonSetAutomasterCVSdefaultValues"));
    g.DefaultImportLabel = new QLabel(g.FileNames);
    g.DefaultImportLabel->setObjectName(QStringLiteral("LabelDefaultImport"));
    g.DefaultExportLabel = new QLabel(g.FileNames);
    g.DefaultExportLabel->setObjectName(QStringLiteral("LabelDefaultExport"));
    g.CompanyLabel = new QLabel(g.FileNames);
    g.TransactionLabel = new QLabel(g.FileNames);
    files->addWidget(g.OrderFileLabel, 0, 0);
    files->addWidget(g.OrderFileEdit, 0, 1);
    files->addWidget(g.OrderFileSave, 0, 2);
    files->addWidget(g.DefaultImportLabel, 1, 1, 1, 2);
    files->addWidget(g.DataFileLabel, 2, 0);
    files->addWidget(g.DataFileEdit, 2, 1);
    files->addWidget(g.DataFileSave, 2, 2);
    files->addWidget(g.DefaultExportLabel, 3, 1, 1, 2);
    files->addWidget(g.StandardValues, 4, 1);
    files->addWidget(g.CompanyLabel, 5, 0, 1, 3);
    files->addWidget(g.TransactionLabel, 6, 0, 1, 3);
    // First in the left column. SystemPage later inserts the workshop group at index 1, between
    // this group and the order list.
    AddToColumn(left, g.FileNames);

    g.Delete = Group(QStringLiteral("Auftragsliste"), 2320, left);
    g.Delete->setObjectName(QStringLiteral("GroupBoxDelete"));
    g.DeleteAfterDispensing = Button<QCheckBox>(QStringLiteral("Auftragsposition nach Abgabe löschen"), 2321, g.Delete);
    g.DeleteAfterDispensing->setObjectName(QStringLiteral("CheckBoxDeleteAfterDispensing"));
    (new QHBoxLayout(g.Delete))->addWidget(g.DeleteAfterDispensing);
    AddToColumn(left, g.Delete);

    // The three radio buttons share the group box as parent, so Qt makes them mutually exclusive.
    // The Visma check box sits in the same group but is not part of that choice.
    g.ReleaseMode = Group(QStringLiteral("Abgabefreigabe"), 2340, right);
    g.ReleaseMode->setObjectName(QStringLiteral("GroupBoxReleaseMode"));
    auto *release = new QVBoxLayout(g.ReleaseMode);
    g.CheckDispensingData = Button<QRadioButton>(QStringLiteral("Abgabedaten prüfen"), 2341, g.ReleaseMode);
    g.AllowAll = Button<QRadioButton>(QStringLiteral("Alle Abgaben erlauben"), 2342, g.ReleaseMode);
    g.RefuseAll = Button<QRadioButton>(QStringLiteral("Abgabe verweigern"), 2343, g.ReleaseMode);
    g.VismaOnlyOrderNumbers = Button<QCheckBox>(QStringLiteral("Visma (nur Auftragsnummern)"), 2344, g.ReleaseMode);
    for (QWidget *w :
        std::initializer_list<QWidget *> { g.CheckDispensingData, g.AllowAll, g.RefuseAll, g.VismaOnlyOrderNumbers })
        release->addWidget(w);
    g.CheckDispensingData->setObjectName(QStringLiteral("RadioButtonCheckDispensingData"));
    g.AllowAll->setObjectName(QStringLiteral("RadioButtonAllowAll"));
    g.RefuseAll->setObjectName(QStringLiteral("RadioButtonRefuseAll"));
    // One mode is checked from the start, so the group never shows with no mode selected.
    g.CheckDispensingData->setChecked(true);
    AddToColumn(right, g.ReleaseMode);

    // The program group holds the Tarvex 1000, watchdog and start-minimized switches that
    // TProgramSettingsView shows.
    g.Program = Group(QStringLiteral("Programm"), 2380, right);
    g.Program->setObjectName(QStringLiteral("GroupBoxProgram"));
    auto *program = new QVBoxLayout(g.Program);
    g.Tarvex1000 = Button<QCheckBox>(QStringLiteral("Tarvex 1000"), 2381, g.Program);
    g.Tarvex1000->setObjectName(QStringLiteral("CheckBoxTVX1000"));
    g.Watchdog = Button<QCheckBox>(QStringLiteral("Watchdog"), 2382, g.Program);
    g.Watchdog->setObjectName(QStringLiteral("CheckBoxWatchdog"));
    g.StartMinimized = Button<QCheckBox>(QStringLiteral("Programm minimiert starten"), 2383, g.Program);
    g.StartMinimized->setObjectName(QStringLiteral("CheckBoxMinimized"));
    for (QWidget *w : std::initializer_list<QWidget *> { g.Tarvex1000, g.Watchdog, g.StartMinimized })
        program->addWidget(w);
    AddToColumn(right, g.Program);

    // A single "ja" check box.
    g.Edv = Group(QStringLiteral("Datenübertragung (EDV)"), 2330, right);
    g.Edv->setObjectName(QStringLiteral("GroupBoxEDV"));
    g.EdvJa = Button<QCheckBox>(QStringLiteral("ja"), 2331, g.Edv);
    (new QHBoxLayout(g.Edv))->addWidget(g.EdvJa);
    AddToColumn(right, g.Edv);

    g.XmlSettings = Group(QStringLiteral("XML Einstellungen"), 2350, right);
    g.XmlSettings->setObjectName(QStringLiteral("GroupBoxXmlSettings"));
    auto *xml = new QVBoxLayout(g.XmlSettings);
    // The VaudisX fields live in their own panel so ApplyGroups can hide them while the XML group
    // stays visible.
    g.VaudisXFields = new QWidget(g.XmlSettings);
    auto *vaudisx = new QFormLayout(g.VaudisXFields);
    // Zero margins keep the panel's rows aligned with the rest of the group.
    vaudisx->setContentsMargins(0, 0, 0, 0);
    // The subsystem name belongs to the web-service connection (stored with
    // it after a passed alive test); the brand is kept per controller with the
    // other dealer codes on the Einstellung tab.
    g.SubSystemEdit = new QLineEdit(g.VaudisXFields);
    g.SubSystemEdit->setObjectName(QStringLiteral("EditSubSystemName"));
    g.SubSystemEdit->setMaxLength(100);
    vaudisx->addRow(Label(QStringLiteral("SubSystemName"), 6690, g.VaudisXFields), g.SubSystemEdit);
    xml->addWidget(g.VaudisXFields);
    AddToColumn(right, g.XmlSettings);

    // Export folder group with the edit, a folder-select button and a save button in one row.
    g.ExportFolder = Group(QStringLiteral("Exportverzeichnis"), 2360, right);
    g.ExportFolder->setObjectName(QStringLiteral("GroupBoxExportFolder"));
    auto *export_ = new QHBoxLayout(g.ExportFolder);
    g.ExportEdit = new QLineEdit(g.ExportFolder);
    g.ExportEdit->setObjectName(QStringLiteral("EditFileExportDirectory"));
    g.ExportSelect = Button<QPushButton>(QStringLiteral("Auswählen"), 2212, g.ExportFolder);
    g.ExportSave = new QPushButton(QStringLiteral("Speichern"), g.ExportFolder);
    g.ExportSave->setObjectName(QStringLiteral("ButtonSaveExportDirectory"));
    MarkSaveButton(g.ExportSave);
    // Stretch factor 1 gives the edit all the spare width; the two buttons keep their size.
    export_->addWidget(g.ExportEdit, 1);
    export_->addWidget(g.ExportSelect);
    export_->addWidget(g.ExportSave);
    AddToColumn(right, g.ExportFolder);

    // COSware's form puts the example file name in an unlabelled row right under the extension,
    // before prefix and suffix.
    g.Cosware = Group(QStringLiteral("COSware"), 2370, right);
    g.Cosware->setObjectName(QStringLiteral("GroupBoxCOSware"));
    auto *cosware = new QFormLayout(g.Cosware);
    g.CoswareExtension = new QLineEdit(g.Cosware);
    g.CoswareExtension->setObjectName(QStringLiteral("EditCosewareFileExtension"));
    g.CoswarePrefix = new QLineEdit(g.Cosware);
    g.CoswarePrefix->setObjectName(QStringLiteral("EditCosewarePraefix"));
    g.CoswareSuffix = new QLineEdit(g.Cosware);
    g.CoswareSuffix->setObjectName(QStringLiteral("EditCosewareSuffix"));
    g.CoswareExample = new QLabel(g.Cosware);
    g.CoswareExample->setObjectName(QStringLiteral("LabelCoswareExportfilename"));
    cosware->addRow(Label(QString::fromUtf8("Dateierweiterung"), 2371, g.Cosware), g.CoswareExtension);
    cosware->addRow(QString(), g.CoswareExample);
    cosware->addRow(Label(QString::fromUtf8("Präfix"), 2372, g.Cosware), g.CoswarePrefix);
    cosware->addRow(Label(QStringLiteral("Suffix"), 2373, g.Cosware), g.CoswareSuffix);
    // These object names are set after the widgets were built above; only the name changes.
    g.VismaOnlyOrderNumbers->setObjectName(QStringLiteral("CheckBoxVisma"));
    g.EdvJa->setObjectName(QStringLiteral("CheckBoxEdvJa"));
    g.AliveTest->setObjectName(QStringLiteral("ButtonAliveTest"));
    g.VaudisXFields->setObjectName(QStringLiteral("PanelVaudisX"));
    g.CompanyLabel->setObjectName(QStringLiteral("LabelCompany"));
    g.DataFileEdit->setObjectName(QStringLiteral("EditDataFile"));
    AddToColumn(right, g.Cosware);
    // Returned by value: the copy holds the same pointers, and the widgets stay owned by their
    // parents.
    return g;
}
