#pragma once

#include <QObject>

#include "XmlConnection.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TXmlConnector;

// The web-service edits, the "Alive Test" button and its result label. The
// edits take effect only through a passed alive test.
class TXmlWebServiceView : public QObject
{
    Q_OBJECT

public:
    struct TWidgets
    {
        QLineEdit *Url = nullptr;
        QLineEdit *Username = nullptr;
        QLineEdit *Password = nullptr;
        QLineEdit *SubSystemName = nullptr; // may be null
        QLineEdit *APIservice = nullptr;
        QPushButton *AliveTest = nullptr;
        QLabel *Result = nullptr;
    };

    TXmlWebServiceView(const TWidgets &widgets, TXmlConnector &connector, QObject *parent = nullptr);

    void ShowConnection(const TXmlConnection &connection);
    TXmlConnection Entered() const;
    void ButtonAliveTestClick();

private:
    void GetAliveTestResult(const QString &Nachricht, bool Bestanden);
    bool eventFilter(QObject *watched, QEvent *event) override;

    TWidgets FWidgets;
    TXmlConnector &FConnector;
    QString FCaption;
};
