/*
 * Declares the Volvo GDS settings form. It keeps a reference to the connector it reads from and
 * saves through, so that connector must outlive the view.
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
    // Returns the connector's settings with this form's values laid over them; it stores nothing.
    TVOLVO_Data Entered() const;

protected:
    // Reacts only to the Save button losing focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Save();

    TVolvoConnector &FConnector;
    QLineEdit *Edit_Protokoll_Volvo_URL = nullptr;
    QLineEdit *Edit_Protokoll_Volvo_Token_URL = nullptr;
    QLineEdit *Edit_Protokoll_Volvo_Username = nullptr;
    QLineEdit *Edit_Protokoll_Volvo_Password = nullptr;
    QCheckBox *CheckBoxShowPwd2 = nullptr;
    QLineEdit *Edit_Protokoll_Volvo_Dealer = nullptr;
    QLineEdit *LabeledEdit_Protokoll_Volvo_Branch = nullptr;
    QLineEdit *LabeledEdit_Protokoll_Volvo_MarketCode = nullptr;
    QLineEdit *LabeledEdit_Protokoll_Volvo_DQP = nullptr;
    QLineEdit *LabeledEdit_Protokoll_Volvo_Timeout = nullptr;
    QPushButton *Button_Protokoll_Volvo_Save = nullptr;
};
