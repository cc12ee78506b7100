#pragma once

#include "GroupPage.h"

class QComboBox;
class QGroupBox;
class QPushButton;

// The Connection tab: serial port and baud rate of the controller bus with its
// connect button; the import-folder group joins it below.
class TPageConnection : public TGroupPage
{
    Q_OBJECT

public:
    explicit TPageConnection(QWidget *parent = nullptr);

    QComboBox *ComPort() const { return FComPort; }
    QComboBox *Baudrate() const { return FBaudrate; }
    QPushButton *ConnectButton() const { return FConnect; }

private:
    QComboBox *FComPort;
    QComboBox *FBaudrate;
    QPushButton *FConnect;
};
