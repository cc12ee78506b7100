/*
 * Declares the dialog with its fixed sizes and field limits, the callbacks it depends on, and
 * accessors to each input widget. The text lookup and the file choosers are std::function members,
 * so owners and tests can supply them. The click handlers are public and return whether anything
 * was written or read, so they can be driven directly. The key and the text lookup are fixed at
 * construction.
 */
#pragma once

#include <functional>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
struct TWlanConfig;

// The "WLAN" dialog: writes the scrambled "network.dat" a unit reads to join
// the workshop WLAN, and (hidden behind a double click on the port label)
// reads such a file back.
class TWlanDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DIALOG_WIDTH = 500;
    static constexpr int DIALOG_HEIGHT = 450;
    // Width used while the file viewer is open; the height never changes.
    static constexpr int VIEWER_WIDTH = 860;
    // Maximum lengths of the SSID and passphrase edits.
    static constexpr int SSID_LENGTH = 32;
    static constexpr int PASSPHRASE_LENGTH = 63;

    // text: dictionary text by number ("Error" when missing).
    TWlanDialog(quint8 key, std::function<QString(int)> text, QWidget *parent = nullptr);

    // The save and open file dialogs; tests answer them without a window.
    void SetSaveFileChooser(std::function<QString()> chooser) { FChooseSave = std::move(chooser); }
    void SetOpenFileChooser(std::function<QString()> chooser) { FChooseOpen = std::move(chooser); }

    void SetStartValues(const QString &ip);
    TWlanConfig Config() const;

    QCheckBox *CheckBoxDHCP() const { return FDhcp; }
    QLineEdit *EditIpAdresse() const { return FIp; }
    QLineEdit *EditSubnetzmaske() const { return FMask; }
    QLineEdit *EditGatewayIp() const { return FGateway; }
    QLineEdit *EditNetzwerkPort() const { return FPort; }
    QLineEdit *EditSSID() const { return FSsid; }
    QLineEdit *EditPasswort() const { return FPassphrase; }
    QCheckBox *CheckBoxShowHide() const { return FShowHide; }
    // QList::value returns nullptr for an index outside 0 to 4.
    QRadioButton *Encryption(int index) const { return FEncryption.value(index); }
    QPlainTextEdit *MemoShowConfig() const { return FMemo; }
    QPushButton *ButtonOpenFile() const { return FOpen; }
    QPushButton *ButtonSave() const { return FSave; }

    bool ButtonSaveClick();
    void LabelIpPortDblClick();
    bool ButtonOpenFileClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyCaptions();
    void CheckBoxDHCPClick();
    int EncryptionIndex() const;

    // Key handed to both WriteWlanFile and ReadWlanFile.
    quint8 FChiffre;
    std::function<QString(int)> FText;
    std::function<QString()> FChooseSave;
    std::function<QString()> FChooseOpen;
    QCheckBox *FDhcp = nullptr;
    QLabel *FIpLabel = nullptr;
    QLabel *FMaskLabel = nullptr;
    QLabel *FGatewayLabel = nullptr;
    QLabel *FPortLabel = nullptr;
    QLabel *FSsidLabel = nullptr;
    QLineEdit *FIp = nullptr;
    QLineEdit *FMask = nullptr;
    QLineEdit *FGateway = nullptr;
    QLineEdit *FPort = nullptr;
    QLineEdit *FSsid = nullptr;
    QLineEdit *FPassphrase = nullptr;
    QCheckBox *FShowHide = nullptr;
    // Held as a QWidget and cast back to QGroupBox when its title is set.
    QWidget *FEncryptionGroup = nullptr;
    // Filled in the order of the encryption names; the index of the checked button is the stored
    // encryption.
    QList<QRadioButton *> FEncryption;
    QPlainTextEdit *FMemo = nullptr;
    QPushButton *FOpen = nullptr;
    QPushButton *FSave = nullptr;
};
