/*
 * Builds a fixed-size dialog whose left column gathers a unit's WLAN settings and whose right
 * column, hidden at first, shows the lines of a file read back. Captions come from the text
 * callback by number and are applied again on each show, which also switches DHCP back on. Saving
 * collects the fields into a TWlanConfig and passes it with the key to WriteWlanFile. Opening
 * passes the chosen file and the key to ReadWlanFile.
 */
#include "WlanDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "WlanConfig.h"

namespace {

// One radio button per entry, in this order; the index of the checked button is the encryption
// value that gets written.
const QStringList ENCRYPTIONS { QStringLiteral("Keine"), QStringLiteral("WEP - 64"), QStringLiteral("WEP - 128"),
    QStringLiteral("WPA - TKIP"), QStringLiteral("WPA2 - AES") };

} // namespace

TWlanDialog::TWlanDialog(quint8 key, std::function<QString(int)> text, QWidget *parent)
    : QDialog(parent)
    , FChiffre(key)
    , FText(std::move(text))
    , FDhcp(new QCheckBox(QStringLiteral("DHCP"), this))
    , FIpLabel(new QLabel(QStringLiteral("IP"), this))
    , FMaskLabel(new QLabel(QStringLiteral("Subnet"), this))
    , FGatewayLabel(new QLabel(QStringLiteral("Gateway"), this))
    , FPortLabel(new QLabel(QStringLiteral("Port"), this))
    , FSsidLabel(new QLabel(QStringLiteral("SSID"), this))
    , FIp(new QLineEdit(this))
    , FMask(new QLineEdit(this))
    , FGateway(new QLineEdit(this))
    , FPort(new QLineEdit(this))
    , FSsid(new QLineEdit(this))
    , FPassphrase(new QLineEdit(this))
    , FShowHide(new QCheckBox(this))
    , FEncryptionGroup(new QGroupBox(this))
    , FMemo(new QPlainTextEdit(this))
    , FOpen(new QPushButton(QStringLiteral("Datei öffnen"), this))
    , FSave(new QPushButton(this))
{
    // An empty text callback is replaced, so every caption lookup still returns a string.
    if (!FText)
        FText = [](int) { return QStringLiteral("Error"); };
    // Both choosers suggest "network.dat"; a cancelled dialog returns an empty string, which the
    // handlers treat as doing nothing.
    FChooseSave = [this] {
        return QFileDialog::getSaveFileName(
            this, QString(), QStringLiteral("network.dat"), QStringLiteral("File (*.dat)"), nullptr);
    };
    FChooseOpen = [this] {
        return QFileDialog::getOpenFileName(
            this, QString(), QStringLiteral("network.dat"), QStringLiteral("network (*.dat)"), nullptr);
    };
    setFixedSize(DIALOG_WIDTH, DIALOG_HEIGHT);
    // Digits only; the empty string also matches, so the port may be left blank.
    FPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), FPort));
    FSsid->setMaxLength(SSID_LENGTH);
    FPassphrase->setMaxLength(PASSPHRASE_LENGTH);
    FPassphrase->setEchoMode(QLineEdit::Password);
    // All four filters run through eventFilter: the two edits for the ASCII check, the port label
    // for the hidden viewer, and the save button for its caption.
    FSsid->installEventFilter(this);
    FPassphrase->installEventFilter(this);
    FPortLabel->installEventFilter(this);
    FSave->installEventFilter(this);

    auto *encryption = new QVBoxLayout(FEncryptionGroup);
    for (const QString &name : ENCRYPTIONS) {
        auto *button = new QRadioButton(name, FEncryptionGroup);
        FEncryption.append(button);
        encryption->addWidget(button);
    }
    // The last entry is the default, and EncryptionIndex also falls back to it.
    FEncryption.last()->setChecked(true);

    auto *form = new QFormLayout;
    form->addRow(FDhcp);
    form->addRow(FIpLabel, FIp);
    form->addRow(FMaskLabel, FMask);
    form->addRow(FGatewayLabel, FGateway);
    form->addRow(FPortLabel, FPort);
    form->addRow(FSsidLabel, FSsid);
    form->addRow(QStringLiteral("Passphrase"), FPassphrase);
    form->addRow(FShowHide);
    form->addRow(FEncryptionGroup);
    form->addRow(FSave);
    auto *viewer = new QVBoxLayout;
    viewer->addWidget(FMemo, 1);
    viewer->addWidget(FOpen);
    auto *row = new QHBoxLayout(this);
    row->addLayout(form, 1);
    row->addLayout(viewer, 1);
    FMemo->setReadOnly(true);
    FMemo->setVisible(false);
    FOpen->setVisible(false);

    connect(FDhcp, &QCheckBox::toggled, this, &TWlanDialog::CheckBoxDHCPClick);
    connect(FShowHide, &QCheckBox::toggled, this,
        [this](bool show) { FPassphrase->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });
    connect(FSave, &QPushButton::clicked, this, &TWlanDialog::ButtonSaveClick);
    connect(FOpen, &QPushButton::clicked, this, &TWlanDialog::ButtonOpenFileClick);
    ApplyCaptions();
    FDhcp->setChecked(true);
    // Called directly because setChecked emits toggled only when the state changes.
    CheckBoxDHCPClick();
}

void TWlanDialog::SetStartValues(const QString &ip)
{
    const int dot = ip.lastIndexOf(QLatin1Char('.'));
    // Keeps the address up to and including its last dot, so "a.b.c.d" puts "a.b.c." in the IP
    // field; empty text or text without a dot changes nothing.
    if (!ip.isEmpty() && dot >= 0)
        FIp->setText(ip.left(dot + 1));
}

void TWlanDialog::ApplyCaptions()
{
    setWindowTitle(FText(8000));
    FDhcp->setText(FText(8010));
    FIpLabel->setText(FText(8020));
    FMaskLabel->setText(FText(8030));
    FGatewayLabel->setText(FText(8040));
    FPortLabel->setText(FText(8050));
    FSsidLabel->setText(FText(8060));
    FShowHide->setText(FText(8070));
    static_cast<QGroupBox *>(FEncryptionGroup)->setTitle(FText(8080));
    // Only the first button gets a dictionary caption; the others keep their fixed names.
    FEncryption.first()->setText(FText(8095));
    FOpen->setText(FText(8090));
    FSave->setText(FText(1020));
}

void TWlanDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show resets to DHCP, so the manual address fields start disabled every time.
    ApplyCaptions();
    FDhcp->setChecked(true);
    CheckBoxDHCPClick();
}

void TWlanDialog::CheckBoxDHCPClick()
{
    const bool manual = !FDhcp->isChecked();
    for (QLineEdit *edit : { FIp, FMask, FGateway })
        edit->setEnabled(manual);
    if (manual) {
        FIp->setFocus();
        // The cursor goes to the end so the user can continue after the prefix set by
        // SetStartValues.
        FIp->setCursorPosition(FIp->text().size());
    }
}

bool TWlanDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Units only take ASCII network names and passphrases; typed characters
    // above code 127 are dropped (control keys pass).
    if ((watched == FSsid || watched == FPassphrase) && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Only the first character of the key's text is checked; returning true swallows the key.
        if (!typed.isEmpty() && typed.at(0).unicode() > 127)
            return true;
    }
    if (watched == FSave && event->type() == QEvent::FocusOut)
        FSave->setText(FText(1020));
    if (watched == FPortLabel && event->type() == QEvent::MouseButtonDblClick) {
        LabelIpPortDblClick();
        // Consumed, so the label does nothing else with the double click.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int TWlanDialog::EncryptionIndex() const
{
    for (int i = 0; i < FEncryption.size(); ++i)
        if (FEncryption.at(i)->isChecked())
            return i;
    // With no button checked this falls back to the last index, which is 4 for the five entries.
    return static_cast<int>(FEncryption.size()) - 1;
}

TWlanConfig TWlanDialog::Config() const
{
    TWlanConfig config;
    config.Dhcp = FDhcp->isChecked();
    // The address fields are read even when DHCP is on and they are disabled.
    config.IpAddress = FIp->text();
    config.SubnetMask = FMask->text();
    config.Gateway = FGateway->text();
    config.Port = FPort->text();
    config.Ssid = FSsid->text();
    config.Passphrase = FPassphrase->text();
    config.Encryption = EncryptionIndex();
    return config;
}

bool TWlanDialog::ButtonSaveClick()
{
    const QString chosen = FChooseSave();
    if (chosen.isEmpty())
        return false;
    // Only the folder of the chosen file counts: the units read "network.dat".
    QString error;
    // The folder is passed with a trailing slash; any error comes back in the string shown in the
    // message box.
    if (!WriteWlanFile(QFileInfo(chosen).absolutePath() + QLatin1Char('/'), Config(), FChiffre, &error)) {
        QMessageBox::critical(this, windowTitle(), error);
        return false;
    }
    // Success shows a different caption until the button loses focus.
    FSave->setText(FText(1010));
    return true;
}

void TWlanDialog::LabelIpPortDblClick()
{
    // Toggles the viewer; the memo is cleared either way, and the width switches between 860 and
    // 500 while the height stays 450.
    const bool show = FMemo->isHidden();
    FMemo->clear();
    FMemo->setVisible(show);
    FOpen->setVisible(show);
    setFixedSize(show ? VIEWER_WIDTH : DIALOG_WIDTH, DIALOG_HEIGHT);
}

bool TWlanDialog::ButtonOpenFileClick()
{
    const QString file = FChooseOpen();
    if (file.isEmpty())
        return false;
    QStringList lines;
    QString error;
    if (!ReadWlanFile(file, FChiffre, lines, &error)) {
        QMessageBox::critical(this, windowTitle(), error);
        return false;
    }
    // Lines are appended, so reading a second file adds to the first until the viewer is toggled.
    for (const QString &line : std::as_const(lines))
        FMemo->appendPlainText(line);
    return true;
}
