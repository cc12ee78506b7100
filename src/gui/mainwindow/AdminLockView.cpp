/*
 * Mirrors the administrator lock in the widgets: each LockChanged from the lock re-applies the
 * enabled state of the registered controls, the visibility of the registered tabs, the start
 * page's password edit, the Visma option and the login caption, then emits LayoutChanged. The
 * login button and Return in the password edit both go to LoginButtonClicked, which logs in or out
 * depending on the current state. The password page's confirm button drives the password change. A
 * control or tab added after a lock change is only updated at the next one.
 */
#include "AdminLockView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

#include "AdminLock.h"
#include "ImportFolderGroup.h"
#include "LanguageSwitcher.h"
#include "PagePassword.h"
#include "PageStart.h"

TAdminLockView::TAdminLockView(TAdminLock &lock, TPageStart *start, TPagePassword *password,
    TLanguageSwitcher &language, QTabWidget *pages, QObject *parent)
    : QObject(parent)
    , FLock(lock)
    , FStart(start)
    , FPassword(password)
    , FLanguage(language)
    , FPages(pages)
{
    connect(&FLock, &TAdminLock::LockChanged, this, &TAdminLockView::ApplyLockState);
    connect(FStart->LoginButton(), &QPushButton::clicked, this, &TAdminLockView::LoginButtonClicked);
    connect(FStart->PasswordEdit(), &QLineEdit::returnPressed, this, &TAdminLockView::LoginButtonClicked);
    connect(FPassword->ConfirmButton(), &QPushButton::clicked, this, &TAdminLockView::ConfirmButtonClicked);
    connect(FPassword, &TPagePassword::ButtonFocusLost, this,
        [this] { FPassword->ConfirmButton()->setText(FLanguage.Captions().Save); });
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TAdminLockView::ApplyCaptions);
}

void TAdminLockView::AddProtectedControl(QWidget *control) { FControls.append(control); }

void TAdminLockView::AddProtectedTab(QWidget *page) { FTabs.append(page); }

void TAdminLockView::SetVismaOption(QCheckBox *option, std::function<TSoftware()> software)
{
    FVismaOption = option;
    FSoftware = std::move(software);
}

void TAdminLockView::SetImportFolder(TImportFolderGroup *group, std::function<TSoftware()> software)
{
    FImportFolder = group;
    // The Visma option's callback takes precedence; this one is kept only when no callback is set
    // yet, so both setters share one software source.
    if (!FSoftware)
        FSoftware = std::move(software);
}

void TAdminLockView::ApplyLockState(bool unlocked)
{
    for (QWidget *control : std::as_const(FControls))
        control->setEnabled(unlocked);
    for (QWidget *page : std::as_const(FTabs)) {
        const int index = FPages->indexOf(page);
        // Pages that are not in the tab widget (index -1) are skipped.
        if (index >= 0)
            FPages->setTabVisible(index, unlocked);
    }
    QLineEdit *edit = FStart->PasswordEdit();
    edit->setEnabled(!unlocked);
    // Unlocked, the edit looks like the window behind it: nothing to type.
    QPalette palette = FStart->palette();
    if (unlocked)
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
    if (FVismaOption)
        FVismaOption->setEnabled(unlocked && FSoftware && FSoftware() == pVisma);
    ApplyCaptions();
    emit LayoutChanged();
}

void TAdminLockView::ApplyCaptions()
{
    const TButtonCaptions &captions = FLanguage.Captions();
    FStart->LoginButton()->setText(FLock.Unlocked() ? captions.Logout : captions.Login);
}

void TAdminLockView::LoginButtonClicked()
{
    QLineEdit *edit = FStart->PasswordEdit();
    if (!FLock.Unlocked()) {
        const bool unlocked = FLock.Login(edit->text());
        if (!unlocked)
            edit->setFocus();
    } else {
        FLock.Logout();
    }
    // The edit is cleared after both login and logout; focus returns only while it is still
    // enabled, which ApplyLockState allows only in the locked state.
    edit->clear();
    if (edit->isEnabled())
        edit->setFocus();
}

void TAdminLockView::ConfirmButtonClicked()
{
    // Only crOk clears the three edits and shows the Ok caption; the constructor's ButtonFocusLost
    // handler turns the caption back to Save.
    switch (FLock.ChangePassword(
        FPassword->OldPassword()->text(), FPassword->NewPassword()->text(), FPassword->Confirmation()->text())) {
    case TAdminLock::crOldWrong:
        FPassword->OldPassword()->setFocus();
        return;
    case TAdminLock::crMismatch:
        FPassword->NewPassword()->setFocus();
        return;
    case TAdminLock::crWriteError:
        emit WriteFailed(QStringLiteral("TarvexFile.ini: [Administration] String"));
        return;
    case TAdminLock::crOk:
        break;
    }
    FPassword->OldPassword()->clear();
    FPassword->NewPassword()->clear();
    FPassword->Confirmation()->clear();
    FPassword->ConfirmButton()->setText(FLanguage.Captions().Ok);
}

void TAdminLockView::ConnectionTabShown()
{
    // While locked, or before a group and a software callback are set, the import folder group
    // keeps whatever state it had.
    if (!FImportFolder || !FLock.Unlocked() || !FSoftware)
        return;
    const TSoftware software = FSoftware();
    // Disabled for Ecaros, VaudisPro and VaudisX; enabled for every other system.
    FImportFolder->SetEnabledAll(software != pEcaros && software != pVaudisPro && software != pVaudisX);
}
