#pragma once

#include <QWidget>

class QCheckBox;

// Administration page "Debug Settings": the [DEBUG] options of service
// installations.
class TPageDebugSettings : public QWidget
{
    Q_OBJECT

public:
    explicit TPageDebugSettings(QWidget *parent = nullptr);

    QCheckBox *XmlTest() const { return FXmlTest; }
    QCheckBox *DebugStart() const { return FDebugStart; }

private:
    QCheckBox *FXmlTest = nullptr;
    QCheckBox *FDebugStart = nullptr;
};
