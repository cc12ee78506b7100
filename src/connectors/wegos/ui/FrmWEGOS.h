#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class TConnectorLogView;
class TWegosConnector;

// The WEGOS debug window: the three calls with typed values, the offline
// switches and "Immer Freigabe" (none of them stored).
class TFormWEGOS : public QWidget
{
    Q_OBJECT

public:
    explicit TFormWEGOS(TWegosConnector &connector, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ApplySwitches();
    void CheckOpenOrd();
    void ImportPos();
    void OpenOrders();
    void StartThread();

    TWegosConnector &FConnector;
    TConnectorLogView *FLog;
    QLabel *FStatus;
    QLineEdit *FOrder;
    QLineEdit *FJob;
    QLineEdit *FQuality;
    QLineEdit *FQuantity;
    QLineEdit *FOperator;
    QLineEdit *FSerial;
    QCheckBox *FOnlineCheck;
    QCheckBox *FCheckResult;
    QCheckBox *FOnlineImport;
    QCheckBox *FOnlineOpenOrders;
    QCheckBox *FImmer;
};
