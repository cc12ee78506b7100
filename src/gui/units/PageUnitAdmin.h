#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The administration page "Abgabeeinheit": the listener switch with its port
// and the server address learned from the alive packet, and the WLAN group.
class TPageUnitAdmin : public QWidget
{
    Q_OBJECT

public:
    explicit TPageUnitAdmin(QWidget *parent = nullptr);

    QGroupBox *GroupBoxUDP() const { return FUdpGroup; }
    QCheckBox *cbUDPAktivieren() const { return FUdpActive; }
    QLineEdit *EditUDP() const { return FEditUdp; }
    QPushButton *ButtonSaveUdpPort() const { return FSavePort; }
    // The server's own address as the alive packet showed it.
    QLabel *LabelServerIP() const { return FServerIp; }
    QGroupBox *GroupBoxMobidosWLAN() const { return FWlanGroup; }
    QPushButton *ButtonConfigWLAN() const { return FConfigWlan; }

    void ShowServerIP(const QString &ip);

private:
    QGroupBox *FUdpGroup = nullptr;
    QCheckBox *FUdpActive = nullptr;
    QLineEdit *FEditUdp = nullptr;
    QPushButton *FSavePort = nullptr;
    QLabel *FServerIp = nullptr;
    QGroupBox *FWlanGroup = nullptr;
    QPushButton *FConfigWlan = nullptr;
};
