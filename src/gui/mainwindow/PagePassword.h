#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// Administration page with the password change ("Bestätigen").
class TPagePassword : public QWidget
{
    Q_OBJECT

public:
    explicit TPagePassword(QWidget *parent = nullptr);

    QLineEdit *OldPassword() const { return FOld; }
    QLineEdit *NewPassword() const { return FNew; }
    QLineEdit *Confirmation() const { return FConfirm; }
    QPushButton *ConfirmButton() const { return FButton; }

signals:
    // The button lost the focus: it shows the save caption again.
    void ButtonFocusLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *FOld = nullptr;
    QLineEdit *FNew = nullptr;
    QLineEdit *FConfirm = nullptr;
    QPushButton *FButton = nullptr;
};
