#pragma once

#include <functional>

#include <QObject>

#include "Software.h"
#include "XmlConnection.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TAppContext;
class TMaximoConnector;
class TSaveButtonCaption;

// The Maximo/SAP ERP settings: receiver and site ID ("Speichern" in the
// receiver group), the "Save" of the web-service access data and the
// "Maximo (Test)" button of the XML tab.
class TMaximoSettingsView : public QObject
{
    Q_OBJECT

public:
    struct TWidgets
    {
        QGroupBox *Receiver = nullptr; // holds the receiver and site-ID edits and its save button
        QGroupBox *WebService = nullptr; // the web-service access group; gets the "Save" button
        QLineEdit *Url = nullptr;
        QLineEdit *Username = nullptr;
        QLineEdit *Password = nullptr;
        QLineEdit *APIservice = nullptr;
    };

    TMaximoSettingsView(const TWidgets &widgets, TMaximoConnector &connector, TAppContext &context,
        const QString &connectionName, QObject *parent = nullptr);

    // Shown on the XML tab by the main window.
    QPushButton *ButtonMaximoTest() const { return FTest; }
    QPushButton *ButtonSaveQntSettings() const { return FSaveWeb; }
    QPushButton *ButtonSaveReceiverNo() const { return FSaveReceiver; }
    QLineEdit *EditReceiverNo() const { return FReceiver; }
    QLineEdit *EditSiteID() const { return FSiteId; }

    void SetButtonCaptions(const QString &ok, const QString &save);
    // The web-service "Save" serves Maximo and DRACAR+.
    void SetSoftware(TSoftware software);
    void ShowStoredValues();
    // The access data in effect; their SubSystemName (a VaudisX field not
    // shown here) is stored unchanged.
    void SetCurrentConnection(std::function<TXmlConnection()> current) { FCurrent = std::move(current); }

    void ButtonSaveReceiverNoClick();
    void ButtonSaveQntSettingsClick();
    void ButtonMaximoTestClick();

signals:
    // The access data are stored and in effect.
    void ConnectionSaved(const TXmlConnection &connection);

private:
    TWidgets FWidgets;
    TMaximoConnector &FConnector;
    TAppContext &FContext;
    QString FConnectionName;
    std::function<TXmlConnection()> FCurrent;
    QLineEdit *FReceiver = nullptr;
    QLineEdit *FSiteId = nullptr;
    QPushButton *FSaveReceiver = nullptr;
    QPushButton *FSaveWeb = nullptr;
    QPushButton *FTest = nullptr;
    TSaveButtonCaption *FReceiverCaption = nullptr;
    TSaveButtonCaption *FWebCaption = nullptr;
};
