#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TPendingRequests;

// The "UDP-TCP/IP" tab: the network monitor beside the release requests that
// wait for a DMS verdict, and the CRC helper for composing packets by hand.
class TPageNetwork : public QWidget
{
    Q_OBJECT

public:
    // monitor: the network monitor view, taken into this page.
    TPageNetwork(QWidget *monitor, TPendingRequests &pending, QWidget *parent = nullptr);

    QWidget *Monitor() const { return FMonitor; }
    QTableView *ListViewMobidosOrder() const { return FOrders; }
    QLabel *LabelMobidosOrderDate() const { return FOrderDate; }
    QLineEdit *EditCRC() const { return FEditCrc; }
    QPushButton *ButtonCRC() const { return FCrc; }

    void ButtonCRCClick();

private:
    void ShowOrderDate();

    TPendingRequests &FPending;
    QWidget *FMonitor = nullptr;
    QTableView *FOrders = nullptr;
    QLabel *FOrderDate = nullptr;
    QLineEdit *FEditCrc = nullptr;
    QPushButton *FCrc = nullptr;
};
