/*
 * A settings group for the serial link with a port list, a baud rate list and one button that
 * connects or disconnects through the hub. ShowStoredPort fills both lists and preselects the
 * values stored in the COM section of the ini. The lists' enabled state and the button caption
 * follow the link. The bus's port-opened signal switches the page to connected, while a disconnect
 * updates it directly.
 */
#include "PageConnection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "AppContext.h"
#include "BusMaster.h"
#include "Hub.h"
#include "LanguageTags.h"
#include "SerialPorts.h"

TPageConnection::TPageConnection(THub &hub, QWidget *parent)
    : TGroupPage(parent)
    , FHub(hub)
    , FComPort(new QComboBox(this))
    , FBaudrate(new QComboBox(this))
    , FConnect(new QPushButton(QStringLiteral("Verbinden"), this))
{
    FComPort->setMinimumWidth(220);
    auto *serial = new QGroupBox(QStringLiteral("Schnittstelle"), this);
    SetTag(serial, 2201);
    auto *form = new QFormLayout(serial);
    auto *portLabel = new QLabel(QStringLiteral("Port"), serial);
    auto *baudLabel = new QLabel(QStringLiteral("Baudrate"), serial);
    SetTag(portLabel, 2202);
    SetTag(baudLabel, 2203);
    form->addRow(portLabel, FComPort);
    form->addRow(baudLabel, FBaudrate);
    form->addRow(FConnect);
    AddGroup(serial);
    connect(FConnect, &QPushButton::clicked, this, &TPageConnection::ConnectButtonClicked);
    // The connected state is shown only when the bus reports the port open, not on the click, so a
    // failed open leaves the lists enabled.
    connect(&FHub.Bus(), &TBusMaster::PortOpened, this, [this] { ShowConnected(true); });
}

void TPageConnection::ShowStoredPort()
{
    const TIniFile ini = FHub.Context().Ini();
    const QString storedPort = ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port"));
    FComPort->clear();
    FComPort->addItems(AvailableSerialPorts(storedPort));
    // Preselects the first port; an empty list gives -1, leaving no selection, so the button then
    // focuses the port box instead of connecting.
    FComPort->setCurrentIndex(FComPort->count() > 0 ? 0 : -1);
    FBaudrate->clear();
    FBaudrate->addItems(SerialBaudRates());
    FBaudrate->setCurrentIndex(0);
    // A stored value missing from the list (findText gives -1) keeps the first entry selected.
    const int port = FComPort->findText(storedPort);
    if (port >= 0)
        FComPort->setCurrentIndex(port);
    const int baud = FBaudrate->findText(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Baudrate")));
    if (baud >= 0)
        FBaudrate->setCurrentIndex(baud);
}

void TPageConnection::SetCaptions(const QString &connect, const QString &disconnect)
{
    FConnectCaption = connect;
    FDisconnectCaption = disconnect;
    // The port box's enabled state stands for "disconnected", so the caption offers connecting
    // while it is enabled.
    FConnect->setText(FComPort->isEnabled() ? FConnectCaption : FDisconnectCaption);
}

void TPageConnection::ShowConnected(bool connected)
{
    FComPort->setEnabled(!connected);
    FBaudrate->setEnabled(!connected);
    // The captions come from SetCaptions; before it is called they hold only their default values.
    FConnect->setText(connected ? FDisconnectCaption : FConnectCaption);
}

void TPageConnection::ConnectButtonClicked()
{
    // The bus state, not the page, decides whether the click disconnects or connects.
    if (FHub.Bus().IsPortOpen()) {
        FHub.DisconnectSerialPort();
        ShowConnected(false);
        return;
    }
    // The port is checked before the baud rate; an empty choice focuses the box to fill instead of
    // connecting.
    if (FComPort->currentText().isEmpty()) {
        FComPort->setFocus();
        return;
    }
    if (FBaudrate->currentText().isEmpty()) {
        FBaudrate->setFocus();
        return;
    }
    FHub.ConnectSerialPort(FComPort->currentText(), FBaudrate->currentText());
}
