/*
 * Declares the connector's settings panel: ShowSettings fills the line edits from a record, and
 * Entered reads them back into one. The panel holds the connector by reference, so the connector
 * must outlive it. An event filter is installed on watched objects.
 */
#pragma once

#include <QWidget>

#include "VolvoData.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TVolvoConnector;

// The Volvo GDS settings on the System page; "Save" stores them.
class TVolvoSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit TVolvoSettingsView(TVolvoConnector &connector, QWidget *parent = nullptr);

    void ShowSettings(const TVOLVO_Data &data);
    TVOLVO_Data Entered() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Save();

    TVolvoConnector &FConnector;
    QLineEdit *Edit_Protokoll_Volvo_URL;
    QLineEdit *Edit_Protokoll_Volvo_Token_URL;
    QLineEdit *Edit_Protokoll_Volvo_Username;
    QLineEdit *Edit_Protokoll_Volvo_Password;
    QCheckBox *CheckBoxShowPwd2;
    QLineEdit *Edit_Protokoll_Volvo_Dealer;
    QLineEdit *LabeledEdit_Protokoll_Volvo_Branch;
    QLineEdit *LabeledEdit_Protokoll_Volvo_MarketCode;
    QLineEdit *LabeledEdit_Protokoll_Volvo_DQP;
    QLineEdit *LabeledEdit_Protokoll_Volvo_Timeout;
    QPushButton *Button_Protokoll_Volvo_Save;
};
