/*
 * Lays out the administration page as a column of two group boxes over a stretch. The UDP group
 * holds the activation check box, the port edit, a save button and the server address label; the
 * WLAN group holds one button. The page only builds these widgets and sets the address label;
 * callers reach the controls through the accessors and connect them elsewhere.
 */
#include "PageUnitAdmin.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "LanguageTags.h"

TPageUnitAdmin::TPageUnitAdmin(QWidget *parent)
    : QWidget(parent)
    , FUdpGroup(new QGroupBox(QStringLiteral("UDP"), this))
    , FUdpActive(new QCheckBox(QStringLiteral("Aktivieren"), this))
    , FEditUdp(new QLineEdit(this))
    , FSavePort(new QPushButton(QStringLiteral("Speichern"), this))
    , FServerIp(new QLabel(this))
    , FWlanGroup(new QGroupBox(QStringLiteral("WLAN"), this))
    , FConfigWlan(new QPushButton(QStringLiteral("WLAN"), FWlanGroup))
{
    // The port field is capped at six characters; no validator is set on it here.
    FEditUdp->setMaxLength(6);
    SetTag(FUdpActive, 2390);
    MarkSaveButton(FSavePort);
    auto *serverLabel = new QLabel(QStringLiteral("Server:"), this);
    SetTag(serverLabel, 2391);
    QGroupBox *udpGroup = FUdpGroup;
    auto *udpRow = new QHBoxLayout(udpGroup);
    udpRow->addWidget(FUdpActive);
    udpRow->addWidget(new QLabel(QStringLiteral("Port"), udpGroup));
    udpRow->addWidget(FEditUdp);
    udpRow->addWidget(FSavePort);
    udpRow->addWidget(serverLabel);
    // The address label takes the spare width of the row.
    udpRow->addWidget(FServerIp, 1);
    auto *wlanRow = new QHBoxLayout(FWlanGroup);
    wlanRow->addWidget(FConfigWlan);
    wlanRow->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addWidget(udpGroup);
    column->addWidget(FWlanGroup);
    column->addStretch();
}

void TPageUnitAdmin::ShowServerIP(const QString &ip) { FServerIp->setText(ip); }
