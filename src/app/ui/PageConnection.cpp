#include "PageConnection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>

TPageConnection::TPageConnection(QWidget *parent)
    : TGroupPage(parent)
    , FComPort(new QComboBox(this))
    , FBaudrate(new QComboBox(this))
    , FConnect(new QPushButton(QStringLiteral("Verbinden"), this))
{
    FComPort->setMinimumWidth(220);
    auto *serial = new QGroupBox(QStringLiteral("Schnittstelle"), this);
    auto *form = new QFormLayout(serial);
    form->addRow(QStringLiteral("Port"), FComPort);
    form->addRow(QStringLiteral("Baudrate"), FBaudrate);
    form->addRow(FConnect);
    AddGroup(serial);
}
