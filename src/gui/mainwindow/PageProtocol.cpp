/*
 * Builds the page for logging, backup files, the daily restart and the links to the program and
 * data folders. Each toggle and folder choice is written to the settings store and saved at once,
 * except the restart choice, which is emitted for the hub. ShowSettings and ShowAutoRestart fill
 * the controls with FShowing set. While a value is only being shown, the toggle handlers skip
 * their writes.
 */
#include "PageProtocol.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppContext.h"
#include "AppManager.h"
#include "DesktopShell.h"
#include "LanguageTags.h"
#include "Logger.h"
#include "ProtocolLog.h"
#include "Settings.h"
#include "Shell.h"

namespace {

// The row is created without a parent; adding it to a form layout below reparents it to the group
// box.
QWidget *FolderRow(QLineEdit *edit, QPushButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(button);
    return row;
}

QLabel *TaggedLabel(const QString &text, int tag, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    SetTag(label, tag);
    return label;
}

// The href and the text are both the escaped folder; activating the link hands the href to
// OpenFolder.
QLabel *LinkLabel(const QString &folder, QWidget *parent)
{
    auto *label =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(folder.toHtmlEscaped(), folder.toHtmlEscaped()), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) { OpenFolder(link); });
    return label;
}

} // namespace

TPageProtocol::TPageProtocol(TAppContext &context, QWidget *parent)
    : QWidget(parent)
    , FContext(context)
    , FLoggerActive(new QCheckBox(QStringLiteral("Activ"), this))
    , FLoggerFolder(new QLineEdit(this))
    , FLoggerChoose(new QPushButton(QStringLiteral("..."), this))
    , FBackupActive(new QCheckBox(QStringLiteral("Activ"), this))
    , FBackupFolder(new QLineEdit(this))
    , FBackupChoose(new QPushButton(QStringLiteral("..."), this))
    , FAutoShutdown(new QCheckBox(QStringLiteral("Auto Shutdown"), this))
    , FProgramFolder(LinkLabel(context.Paths().DirProgramFiles, this))
    , FDataFolder(LinkLabel(context.Paths().DirProgramData + QLatin1Char('/'), this))
{
    FLoggerFolder->setReadOnly(true);
    FBackupFolder->setReadOnly(true);

    SetTag(FLoggerActive, 2602);
    // Both "Activ" boxes carry the same tag, as do both "Ordner" labels.
    SetTag(FBackupActive, 2602);
    SetTag(FAutoShutdown, 2607);
    auto *logGroup = new QGroupBox(QStringLiteral("Logging"), this);
    SetTag(logGroup, 2601);
    auto *logLayout = new QFormLayout(logGroup);
    logLayout->addRow(FLoggerActive);
    logLayout->addRow(TaggedLabel(QStringLiteral("Ordner"), 2603, logGroup), FolderRow(FLoggerFolder, FLoggerChoose));

    auto *backupGroup = new QGroupBox(QStringLiteral("Backup Files"), this);
    SetTag(backupGroup, 2604);
    auto *backupLayout = new QFormLayout(backupGroup);
    backupLayout->addRow(FBackupActive);
    backupLayout->addRow(
        TaggedLabel(QStringLiteral("Ordner"), 2603, backupGroup), FolderRow(FBackupFolder, FBackupChoose));

    auto *folders = new QGroupBox(QStringLiteral("Ordner"), this);
    SetTag(folders, 2605);
    auto *folderLayout = new QFormLayout(folders);
    folderLayout->addRow(TaggedLabel(QStringLiteral("Programm"), 2606, folders), FProgramFolder);
    folderLayout->addRow(TaggedLabel(QStringLiteral("Daten"), 2608, folders), FDataFolder);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(logGroup);
    layout->addWidget(backupGroup);
    layout->addWidget(FAutoShutdown);
    layout->addWidget(folders);
    layout->addStretch();

    // Besides storing the flag, this switches the running logger at once.
    connect(FLoggerActive, &QCheckBox::toggled, this, [this](bool on) {
        if (FShowing)
            return;
        SetBool(QStringLiteral("Logger.Active"), on);
        FContext.Logger().SetActive(on);
    });
    // The backup flag only goes to the store; nothing else is switched here.
    connect(FBackupActive, &QCheckBox::toggled, this, [this](bool on) {
        if (!FShowing)
            SetBool(QStringLiteral("BackupFiles.Active"), on);
    });
    connect(FAutoShutdown, &QCheckBox::toggled, this, [this](bool on) {
        // The hub stores it and starts or stops the daily restart.
        if (!FShowing)
            emit AutoRestartChanged(on);
    });
    connect(FLoggerChoose, &QPushButton::clicked, this,
        [this] { ChooseFolder(QStringLiteral("Logger.Folder"), FLoggerFolder); });
    connect(FBackupChoose, &QPushButton::clicked, this,
        [this] { ChooseFolder(QStringLiteral("BackupFiles.Folder"), FBackupFolder); });
}

void TPageProtocol::ShowSettings()
{
    TSettings &settings = FContext.AppManager().Settings();
    // FShowing stays set for all five calls, so the toggled handlers treat the values as display
    // and write nothing back.
    FShowing = true;
    FLoggerActive->setChecked(settings.GetValue(QStringLiteral("Logger.Active")).AsBool());
    FLoggerFolder->setText(settings.GetValue(QStringLiteral("Logger.Folder")).AsString());
    FBackupActive->setChecked(settings.GetValue(QStringLiteral("BackupFiles.Active")).AsBool());
    FBackupFolder->setText(settings.GetValue(QStringLiteral("BackupFiles.Folder")).AsString());
    FAutoShutdown->setChecked(settings.GetValue(QStringLiteral("AutoRestart.Active")).AsBool());
    FShowing = false;
}

void TPageProtocol::ShowAutoRestart(bool on)
{
    // Same guard as ShowSettings: a value that comes from the hub must not be emitted back to it
    // as AutoRestartChanged.
    FShowing = true;
    FAutoShutdown->setChecked(on);
    FShowing = false;
}

void TPageProtocol::SetBool(const QString &key, bool on)
{
    TSettings &settings = FContext.AppManager().Settings();
    // Each change is saved on its own, with one Save per toggle.
    settings.GetValue(key).SetAsBool(on);
    settings.Save();
}

void TPageProtocol::ChooseFolder(const QString &key, QLineEdit *edit)
{
    // The dialog opens in the program data folder. A cancelled dialog returns an empty string and
    // leaves the setting and the edit untouched.
    const QString folder =
        QFileDialog::getExistingDirectory(this, QString(), FContext.Paths().DirProgramData, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // The stored form uses '/' separators and a trailing '/', for example "C:\Logs" becomes
    // "C:/Logs/". The edit shows the same text as the store.
    const QString withSlash = QDir::fromNativeSeparators(folder) + QLatin1Char('/');
    TSettings &settings = FContext.AppManager().Settings();
    settings.GetValue(key).SetAsString(withSlash);
    settings.Save();
    edit->setText(withSlash);
}
