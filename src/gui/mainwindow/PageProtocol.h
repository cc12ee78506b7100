#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppContext;

// Log, telegram protocol, file backup copies and the daily restart. Every
// change is written to the settings store at once and the store saved.
class TPageProtocol : public QWidget
{
    Q_OBJECT

public:
    TPageProtocol(TAppContext &context, QWidget *parent = nullptr);

    // Shows the store's values; called once the store is loaded.
    void ShowSettings();
    // The daily restart as the hub has it now (changed here or elsewhere,
    // from the web interface, say).
    void ShowAutoRestart(bool on);

    QCheckBox *AutoShutdown() const { return FAutoShutdown; }

signals:
    void AutoRestartChanged(bool on);

private:
    void ChooseFolder(const QString &key, QLineEdit *edit);
    void SetBool(const QString &key, bool on);

    TAppContext &FContext;
    bool FShowing = false;
    QCheckBox *FLoggerActive = nullptr;
    QLineEdit *FLoggerFolder = nullptr;
    QPushButton *FLoggerChoose = nullptr;
    QCheckBox *FBackupActive = nullptr;
    QLineEdit *FBackupFolder = nullptr;
    QPushButton *FBackupChoose = nullptr;
    QCheckBox *FAutoShutdown = nullptr;
    QLabel *FProgramFolder = nullptr;
    QLabel *FDataFolder = nullptr;
};
