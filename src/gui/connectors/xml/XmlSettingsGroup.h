#pragma once

#include "SystemGroupBox.h"

class QLineEdit;

// "XML Einstellungen" of the web-service systems. For VaudisX it holds the
// subsystem name, which belongs to the web-service access data and is stored
// with them after a passed alive test.
class TXmlSettingsGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    explicit TXmlSettingsGroup(QWidget *parent = nullptr);

    QLineEdit *SubSystemEdit() const { return FSubSystem; }

    void ShowFor(TSoftware software) override;

private:
    QWidget *FVaudisXFields = nullptr;
    QLineEdit *FSubSystem = nullptr;
};
