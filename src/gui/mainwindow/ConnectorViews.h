#pragma once

#include <QObject>

class QWidget;
class TVolvoWindow;
class TSimulatorWindow;
class TVaudisXWindow;
class TWegosWindow;
class THub;
class TLanguageSwitcher;
class TMaximoSettingsView;
class TMonitorView;
class TSystemPage;
class TXmlWebServiceView;

// The settings views and debug windows of the DMS connectors over the groups
// of the System page: the web-service access with its alive test, the
// Maximo/SAP ERP, DRACAR+, RAMOS, WEGOS and VOLVO GDS settings, the test
// buttons of the XML tab and the VaudisX, WEGOS and VOLVO GDS windows. The
// connectors themselves belong to the hub.
class TConnectorViews : public QObject
{
    Q_OBJECT

public:
    struct TWidgets
    {
        TSystemPage *System = nullptr; // holds the connectors' settings groups
        TMonitorView *XmlPage = nullptr;
        TSimulatorWindow *Simulator = nullptr;
        QWidget *Window = nullptr; // parent of the connector windows
    };

    TConnectorViews(THub &hub, TLanguageSwitcher &language, const TWidgets &widgets, QObject *parent = nullptr);

    // The stored access values and settings, once the hub has read them.
    void ShowStoredValues();

    TXmlWebServiceView *XmlView() const { return FXmlView; }
    TVaudisXWindow *FormVaudisX() const { return FFormVaudisX; }
    TWegosWindow *FormWEGOS() const { return FFormWEGOS; }
    TVolvoWindow *FormVolvo() const { return FFormVolvo; }

signals:
    void WriteFailed(const QString &message);

private:
    void CreateXmlViews();
    void CreateVaudisXWindow();
    void CreateWegosViews();
    void CreateVolvoViews();
    void ApplyCaptions();

    THub &FHub;
    TLanguageSwitcher &FLanguage;
    TWidgets FWidgets;
    TXmlWebServiceView *FXmlView = nullptr;
    TMaximoSettingsView *FMaximoView = nullptr;
    TVaudisXWindow *FFormVaudisX = nullptr;
    TWegosWindow *FFormWEGOS = nullptr;
    TVolvoWindow *FFormVolvo = nullptr;
};
