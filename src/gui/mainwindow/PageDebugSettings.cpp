/*
 * Builds the "Debug Settings" page: a "Debug" group box with the "XML Test" and "Debug Start"
 * check boxes, above a stretch that keeps the group at the top.
 */
#include "PageDebugSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "LanguageTags.h"

TPageDebugSettings::TPageDebugSettings(QWidget *parent)
    : QWidget(parent)
    , FXmlTest(new QCheckBox(QStringLiteral("XML Test"), this))
    , FDebugStart(new QCheckBox(QStringLiteral("Debug Start"), this))
{
    FXmlTest->setObjectName(QStringLiteral("CheckBoxXmlTest"));
    FDebugStart->setObjectName(QStringLiteral("CheckBoxDebugStart"));
    SetTag(FXmlTest, 2502);
    SetTag(FDebugStart, 2503);
    auto *group = new QGroupBox(QStringLiteral("Debug"), this);
    SetTag(group, 2501);
    auto *box = new QVBoxLayout(group);
    box->addWidget(FXmlTest);
    box->addWidget(FDebugStart);
    // Both boxes start hidden, so the group shows only its title until they are shown.
    FXmlTest->hide();
    FDebugStart->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();
}
