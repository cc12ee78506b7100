/*
 * Declares the WEGOS debug window. Its buttons call the connector's WEGOS functions with typed
 * values, its check boxes drive the connector's switches, and its visibility is reported to the
 * connector.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class TConnectorLogView;
class TWegosConnector;

// The WEGOS debug window: the three calls with typed values, the offline
// switches and "Immer Freigabe" (none of them stored).
class TWegosWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TWegosWindow(TWegosConnector &connector, QWidget *parent = nullptr);

protected:
    // Both events tell the connector whether the window is visible.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ApplySwitches();
    void CheckOpenOrd();
    void ImportPos();
    void OpenOrders();
    void StartThread();

    // Not owned; the connector must outlive the window.
    TWegosConnector &FConnector;
    TConnectorLogView *FLog = nullptr;
    QLabel *FStatus = nullptr;
    QLineEdit *FOrder = nullptr;
    QLineEdit *FJob = nullptr;
    QLineEdit *FQuality = nullptr;
    QLineEdit *FQuantity = nullptr;
    QLineEdit *FOperator = nullptr;
    QLineEdit *FSerial = nullptr;
    QCheckBox *FOnlineCheck = nullptr;
    QCheckBox *FCheckResult = nullptr;
    QCheckBox *FOnlineImport = nullptr;
    QCheckBox *FOnlineOpenOrders = nullptr;
    QCheckBox *FImmer = nullptr;
};
