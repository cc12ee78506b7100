/*
 * Declares the start panel. It has accessors for its widgets so the caller can wire the login,
 * help and language buttons, one state change for a missing database, and the logo double-click
 * signal.
 */
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The start panel: logo, title, language flags, the administrator login and
// the "No database connection" notice.
class TPageStart : public QWidget
{
    Q_OBJECT

public:
    // Creates all widgets with their default captions; the notice starts hidden.
    explicit TPageStart(QWidget *parent = nullptr);

    QLabel *Logo() const { return FLogo; }
    QLabel *TitleLabel() const { return FTitle; }
    QLabel *LoginLabel() const { return FLoginLabel; }
    QLineEdit *PasswordEdit() const { return FPassword; }
    QPushButton *LoginButton() const { return FLogin; }
    QPushButton *HelpButton() const { return FHelp; }
    QPushButton *FlagGerman() const { return FFlagGerman; }
    QPushButton *FlagEnglish() const { return FFlagEnglish; }
    QPushButton *FlagCustom() const { return FFlagCustom; }

    // The no-database state: no login, only the notice.
    void ShowNoDatabase();

signals:
    // Raised from the event filter on a double-click on the logo.
    void LogoDoubleClicked();

protected:
    // Watches only the logo; other events pass unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *FLogo = nullptr;
    QLabel *FTitle = nullptr;
    QLabel *FNoDatabase = nullptr;
    QLabel *FLoginLabel = nullptr;
    QLineEdit *FPassword = nullptr;
    QPushButton *FLogin = nullptr;
    QPushButton *FHelp = nullptr;
    QPushButton *FFlagGerman = nullptr;
    QPushButton *FFlagEnglish = nullptr;
    QPushButton *FFlagCustom = nullptr;
};
