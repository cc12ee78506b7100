#pragma once

#include <QObject>

#include "Software.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TDracarConnector;

// The DRACAR+ settings group ("<MechanicNo> übertragen") and the
// "DRACAR+ (Test)" button of the XML tab.
class TDracarSettingsView : public QObject
{
    Q_OBJECT

public:
    TDracarSettingsView(QGroupBox *group, TDracarConnector &connector, QObject *parent = nullptr);

    QCheckBox *CheckBoxDracarUser() const { return FMechanicNo; }
    QPushButton *ButtonDracarTest() const { return FTest; }

    void SetSoftware(TSoftware software);
    // Shows the stored switch without writing it back (program start).
    void ShowStoredValues();
    void ButtonDracarTestClick();

signals:
    void WriteFailed(const QString &message);

private:
    TDracarConnector &FConnector;
    QCheckBox *FMechanicNo = nullptr;
    QPushButton *FTest = nullptr;
    bool FLoading = false;
};
