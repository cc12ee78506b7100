/*
 * Edits the workshop number kept in the Administration section of the ini. A validator limits keys
 * to the current software's characters, and leaving the edit reformats the text. Store writes the
 * number and announces it, or reports a write failure. The "Extended Fields" checkbox, shown only
 * where the profile asks for it, writes its own flag and changes which characters the number
 * accepts.
 */
#include "WorkshopGroup.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LanguageTags.h"
#include "WorkshopNumber.h"
#include "WorkshopNumberValidator.h"

namespace {

const QString SECTION = QStringLiteral("Administration");

} // namespace

TWorkshopGroup::TWorkshopGroup(
    const TIniFile &ini, std::function<TSoftware()> software, std::function<bool()> programmstart, QWidget *parent)
    : TSystemGroupBox(
        QStringLiteral("Werkstatt"), 2310, QStringLiteral("GroupBoxWorkshop"), &TSoftwareProfile::Files, parent)
    , FIni(ini)
    , FSoftware(std::move(software))
    , FProgrammstart(std::move(programmstart))
    , FLabel(new QLabel(QStringLiteral("Werkstattnummer"), this))
    , FEdit(new QLineEdit(this))
    , FOk(new QPushButton(QStringLiteral("Speichern"), this))
    , FExtended(new QCheckBox(QStringLiteral("Extended Fields"), this))
{
    FEdit->setObjectName(QStringLiteral("EditWorkshop"));
    FExtended->setObjectName(QStringLiteral("CheckBoxExtendedFields"));
    SetTag(FLabel, 2311);
    SetTag(FExtended, 2312);
    MarkSaveButton(FOk);
    // The rule is asked at each validation, so changing the software or the checkbox takes effect
    // without a new validator.
    FEdit->setValidator(new TWorkshopNumberValidator(
        [this] { return WorkshopNumberAcceptsLetters(FSoftware(), FExtended->isChecked()); }, FEdit));
    // The filter catches the edit's focus loss, which triggers EditExit.
    FEdit->installEventFilter(this);
    // The checkbox stays hidden until ShowFor finds ExtendedFieldsBox in the profile.
    FExtended->hide();
    auto *layout = new QGridLayout(this);
    layout->addWidget(FLabel, 0, 0);
    layout->addWidget(FEdit, 0, 1);
    layout->addWidget(FOk, 0, 2);
    layout->addWidget(FExtended, 1, 0, 1, 3);
    connect(FOk, &QPushButton::clicked, this, &TWorkshopGroup::Store);
    connect(FExtended, &QCheckBox::toggled, this, &TWorkshopGroup::ExtendedFieldsClicked);
}

bool TWorkshopGroup::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on, so the edit handles its focus loss as usual.
    if (watched == FEdit && event->type() == QEvent::FocusOut)
        EditExit();
    return QGroupBox::eventFilter(watched, event);
}

void TWorkshopGroup::LoadWorkshopnumber()
{
    // A missing key yields "0000".
    FWorkshopnumber = FIni.ReadString(SECTION, QStringLiteral("Workshop"), QStringLiteral("0000"));
    FEdit->setText(FWorkshopnumber);
}

void TWorkshopGroup::EditExit()
{
    FEdit->setText(WorkshopNumberOnExit(FEdit->text(), FSoftware(), FExtended->isChecked()));
}

bool TWorkshopGroup::Store()
{
    const QString number = FEdit->text();
    // On a failed write, FWorkshopnumber keeps its previous value and no stored signal is sent.
    if (!FIni.WriteString(SECTION, QStringLiteral("Workshop"), number)) {
        emit WriteFailed(QStringLiteral("TarvexFile.ini: [Administration] Workshop"));
        return false;
    }
    FWorkshopnumber = number;
    // The Ok caption is applied only after a successful store, and only if one has been set.
    if (!FOkCaption.isEmpty())
        FOk->setText(FOkCaption);
    emit WorkshopnumberStored(number);
    return true;
}

void TWorkshopGroup::PadForSoftware()
{
    FEdit->setText(WorkshopNumberForSoftware(FEdit->text(), FSoftware(), FExtended->isChecked()));
}

void TWorkshopGroup::ExtendedFieldsClicked(bool on)
{
    // While the hub is starting, a toggle writes and emits nothing.
    if (FProgrammstart())
        return;
    FIni.WriteFlag(SECTION, QStringLiteral("ExtendedXml"), on);
    emit ExtendedFieldsChanged(on);
    if (!on) {
        // Turning the option off pads the text to width 4 and stores it at once; a failed store
        // still emits WriteFailed.
        FEdit->setText(PadWorkshopNumber(FEdit->text(), 4));
        Store();
    }
}

void TWorkshopGroup::ShowFor(TSoftware software)
{
    // The base class hides the whole group with the Files flag; the checkbox follows its own flag.
    TSystemGroupBox::ShowFor(software);
    FExtended->setVisible(SoftwareProfile(software).ExtendedFieldsBox);
}
