#pragma once

#include "GroupPage.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class THub;

// The Connection tab: serial port and baud rate of the controller bus with its
// connect button; the import-folder group joins it below. It lists the ports
// and rates, shows the stored choice and whether the bus is open, and hands a
// click to the hub.
class TPageConnection : public TGroupPage
{
    Q_OBJECT

public:
    explicit TPageConnection(THub &hub, QWidget *parent = nullptr);

    QComboBox *ComPort() const { return FComPort; }
    QComboBox *Baudrate() const { return FBaudrate; }
    QPushButton *ConnectButton() const { return FConnect; }

    // The ports of this PC (and the stored one) with the stored choice selected.
    void ShowStoredPort();
    // The captions of the connect button in the current language.
    void SetCaptions(const QString &connect, const QString &disconnect);
    void ShowConnected(bool connected);

private:
    void ConnectButtonClicked();

    THub &FHub;
    QComboBox *FComPort = nullptr;
    QComboBox *FBaudrate = nullptr;
    QPushButton *FConnect = nullptr;
    QString FConnectCaption = QStringLiteral("Verbinden");
    QString FDisconnectCaption = QStringLiteral("Trennen");
};
