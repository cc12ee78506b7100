/*
 * Builds the Connection tab as one group box holding a port row, a baud-rate row and the connect
 * button. The group box is then added to the page.
 */
#include "PageConnection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "LanguageTags.h"

TPageConnection::TPageConnection(QWidget *parent)
    : TGroupPage(parent)
    , FComPort(new QComboBox(this))
    , FBaudrate(new QComboBox(this))
    , FConnect(new QPushButton(QStringLiteral("Verbinden"), this))
{
    FComPort->setMinimumWidth(220);
    auto *serial = new QGroupBox(QStringLiteral("Schnittstelle"), this);
    // The group and both labels get numeric tags through SetTag; the combo boxes and the connect
    // button get none.
    SetTag(serial, 2201);
    auto *form = new QFormLayout(serial);
    auto *portLabel = new QLabel(QStringLiteral("Port"), serial);
    auto *baudLabel = new QLabel(QStringLiteral("Baudrate"), serial);
    SetTag(portLabel, 2202);
    SetTag(baudLabel, 2203);
    // A label with a field makes a two-column row, while the button alone spans the full row below
    // them.
    form->addRow(portLabel, FComPort);
    form->addRow(baudLabel, FBaudrate);
    form->addRow(FConnect);
    AddGroup(serial);
}
