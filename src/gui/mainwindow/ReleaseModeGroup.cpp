/*
 * Builds the "Abgabefreigabe" group of three release-mode radio buttons and the Visma check box.
 * Clicks on the radio buttons go to the hub's settings facade. The buttons are redrawn from the
 * facade's mode whenever it signals a mode change, a write failure or a software change. The Visma
 * box is written straight to the ini file. Load shows the state once, and ShowFor adapts the
 * choices to the selected software.
 */
#include "ReleaseModeGroup.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AppContext.h"
#include "Hub.h"
#include "HubSwitchGroup.h"
#include "LanguageTags.h"
#include "SettingsFacade.h"

namespace {

// The parent must already have a layout, since the button is added to parent->layout().
template <typename TButton> TButton *Button(const QString &text, int tag, const QString &name, QWidget *parent)
{
    auto *button = new TButton(text, parent);
    SetTag(button, tag);
    button->setObjectName(name);
    parent->layout()->addWidget(button);
    return button;
}

} // namespace

TReleaseModeGroup::TReleaseModeGroup(THub &hub, QWidget *parent)
    : TSystemGroupBox(QStringLiteral("Abgabefreigabe"), 2340, QStringLiteral("GroupBoxReleaseMode"), nullptr, parent)
    , FHub(hub)
    , FIni(hub.Context().Ini())
{
    // Must come before the first Button call, which adds to this layout.
    new QVBoxLayout(this);
    FCheck = Button<QRadioButton>(
        QStringLiteral("Abgabedaten prüfen"), 2341, QStringLiteral("RadioButtonCheckDispensingData"), this);
    FAllowAll = Button<QRadioButton>(
        QStringLiteral("Alle Abgaben erlauben"), 2342, QStringLiteral("RadioButtonAllowAll"), this);
    FRefuseAll =
        Button<QRadioButton>(QStringLiteral("Abgabe verweigern"), 2343, QStringLiteral("RadioButtonRefuseAll"), this);
    FVisma =
        Button<QCheckBox>(QStringLiteral("Visma (nur Auftragsnummern)"), 2344, QStringLiteral("CheckBoxVisma"), this);
    // The default until Load shows the mode in effect.
    FCheck->setChecked(true);

    // Only the user's clicks are settings; what the group shows is not.
    connect(FCheck, &QRadioButton::clicked, this, [this] { FHub.Settings().SetReleaseMode(rmCheck); });
    // These use clicked, not toggled: only a user click fires them, so checks set by
    // ShowReleaseMode write nothing.
    connect(FAllowAll, &QRadioButton::clicked, this, [this] { FHub.Settings().SetReleaseMode(rmAllowAll); });
    connect(FRefuseAll, &QRadioButton::clicked, this, [this] { FHub.Settings().SetReleaseMode(rmRefuseAll); });
    connect(FVisma, &QCheckBox::toggled, this, [this](bool on) {
        // While the hub is starting, the toggle caused by Load is not written back; a failed ini
        // write is reported by signal.
        if (!FHub.Starting() && !FIni.WriteFlag(QStringLiteral("Visma"), QStringLiteral("Order"), on))
            emit WriteFailed(QStringLiteral("cannot write [Visma] Order"));
    });
    // A refused write leaves the buttons showing what is really in effect.
    connect(&FHub.Settings(), &TSettingsFacade::ReleaseModeChanged, this, &TReleaseModeGroup::ShowReleaseMode);
    connect(&FHub.Settings(), &TSettingsFacade::WriteFailed, this, &TReleaseModeGroup::ShowReleaseMode);
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, this, &TReleaseModeGroup::ShowReleaseMode);
}

void TReleaseModeGroup::Load()
{
    ShowReleaseMode();
    FVisma->setChecked(FIni.ReadFlag(QStringLiteral("Visma"), QStringLiteral("Order")));
}

void TReleaseModeGroup::ShowReleaseMode()
{
    const TReleaseMode mode = FHub.Settings().ReleaseMode();
    THubSwitchGroup::Show(FCheck, mode == rmCheck);
    THubSwitchGroup::Show(FAllowAll, mode == rmAllowAll);
    THubSwitchGroup::Show(FRefuseAll, mode == rmRefuseAll);
}

void TReleaseModeGroup::ShowFor(TSoftware software)
{
    const TSoftwareProfile profile = SoftwareProfile(software);
    QFont font = FCheck->font();
    // Without dispensing-data checking, that choice stays visible but is struck out and disabled.
    // The Visma box is hidden and disabled when the profile lacks the option.
    font.setStrikeOut(!profile.CheckDispensingData);
    FCheck->setFont(font);
    FCheck->setEnabled(profile.CheckDispensingData);
    FVisma->setVisible(profile.VismaOption);
    FVisma->setEnabled(profile.VismaOption);
}
