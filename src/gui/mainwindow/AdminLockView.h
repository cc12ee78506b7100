#pragma once

#include <functional>

#include <QList>
#include <QObject>

#include "Software.h"

class QCheckBox;
class QTabWidget;
class QWidget;
class TAdminLock;
class TImportFolderGroup;
class TLanguageSwitcher;
class TPagePassword;
class TPageStart;

// Shows the administrator lock: protected controls disabled and protected
// tabs hidden while locked, the login and logout button, the password change.
class TAdminLockView : public QObject
{
    Q_OBJECT

public:
    TAdminLockView(TAdminLock &lock, TPageStart *start, TPagePassword *password, TLanguageSwitcher &language,
        QTabWidget *pages, QObject *parent = nullptr);

    // Controls and tab pages that only an administrator may use. Subsystems
    // add theirs (the Mobidos unit buttons, the delete-all button, ...).
    void AddProtectedControl(QWidget *control);
    void AddProtectedTab(QWidget *page);
    void SetVismaOption(QCheckBox *option, std::function<TSoftware()> software);
    void SetImportFolder(TImportFolderGroup *group, std::function<TSoftware()> software);

    // Shows the lock state of the engine.
    void ApplyLockState(bool unlocked);
    void LoginButtonClicked();
    void ConfirmButtonClicked();
    // Showing the Connection tab: the import folder is usable only unlocked
    // and not for the XML web-service systems.
    void ConnectionTabShown();
    // The login button caption after a language change.
    void ApplyCaptions();

signals:
    void LayoutChanged();
    void WriteFailed(const QString &message);

private:
    TAdminLock &FLock;
    TPageStart *FStart = nullptr;
    TPagePassword *FPassword = nullptr;
    TLanguageSwitcher &FLanguage;
    QTabWidget *FPages = nullptr;
    QList<QWidget *> FControls;
    QList<QWidget *> FTabs;
    QCheckBox *FVismaOption = nullptr;
    TImportFolderGroup *FImportFolder = nullptr;
    std::function<TSoftware()> FSoftware;
};
