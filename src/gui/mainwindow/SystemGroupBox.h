#pragma once

#include <QGroupBox>

#include "SoftwareProfile.h"
#include "SystemGroup.h"

class QPushButton;

// A settings group with its caption's language number and object name, shown
// for the systems whose profile has its flag (always, without one). A debug
// button opens a system's test window and shows only in debug mode with that
// system.
class TSystemGroupBox : public QGroupBox, public TSystemGroup
{
    Q_OBJECT

public:
    using TShownWith = bool TSoftwareProfile::*;

    TSystemGroupBox(
        const QString &title, int tag, const QString &objectName, TShownWith shownWith, QWidget *parent = nullptr);

    void ShowFor(TSoftware software) override;
    void ShowDebugFor(TSoftware software, bool debug) override;

protected:
    // Placed first in the group's row (which it starts if there is none yet).
    QPushButton *AddDebugButton(const QString &text, int tag, TSoftware software);

private:
    TShownWith FShownWith = nullptr;
    QPushButton *FDebugButton = nullptr;
    TSoftware FDebugSoftware = pFile;
};
