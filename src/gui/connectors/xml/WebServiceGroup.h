#pragma once

#include "SystemGroupBox.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Web Service": URL, user and password of the web-service systems with the
// alive test and its result; in debug mode for VaudisX also the API service
// and the VaudisX administration window. VaudisX names the fields its own
// way ("BaseServiceURL", "App ID", "App Key").
class TWebServiceGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    explicit TWebServiceGroup(QWidget *parent = nullptr);

    QLineEdit *UrlEdit() const { return FUrl; }
    QLineEdit *UserEdit() const { return FUser; }
    QLineEdit *PasswordEdit() const { return FPassword; }
    QLineEdit *ApiService() const { return FApiService; }
    QPushButton *AliveTest() const { return FAliveTest; }
    QPushButton *VaudisXAdmin() const { return FVaudisXAdmin; }
    QLabel *AliveResult() const { return FAliveResult; }

    void ShowFor(TSoftware software) override;
    void ShowDebugFor(TSoftware software, bool debug) override;
    // Puts the system's own field labels where it has them; false where the
    // language's labels apply.
    bool LabelFor(TSoftware software);

private:
    QLabel *FUrlLabel = nullptr;
    QLabel *FUserLabel = nullptr;
    QLabel *FPasswordLabel = nullptr;
    QLineEdit *FUrl = nullptr;
    QLineEdit *FUser = nullptr;
    QLineEdit *FPassword = nullptr;
    QPushButton *FAliveTest = nullptr;
    QPushButton *FVaudisXAdmin = nullptr;
    QLineEdit *FApiService = nullptr;
    QLabel *FAliveResult = nullptr;
};
