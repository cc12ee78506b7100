/*
 * Builds the simulator window from five input groups and a log, and turns its buttons into calls
 * on TDeviceSimulator with the values typed at the moment of the click. The KMX III and KMX II
 * buttons first write the step's state into their read-only status field, then pass order and
 * point; the VTQ buttons pass order and unit. The order's Pos is mirrored into the VTQ group and
 * refreshes the quality lookup. Play and PlayUnit let other code run the same steps, while lines
 * from TSimulatorLog are appended to the text view.
 */
#include "SimulatorWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "DeviceSimulator.h"
#include "MasterData.h"
#include "SimulatorLog.h"

namespace {

// The unit answers go to this address; a simulated unit runs on this PC.
const QString DEFAULT_CLIENT_IP = QStringLiteral("127.0.0.1");
// One default quality serves both the read-only Sichern group and the editable VTQ field;
// ShowQuality looks up the Sichern one.
const QString QUALITY = QStringLiteral("11");

// Creates the edit as a child of parent, so Qt deletes it with its group.
QLineEdit *Edit(const QString &text, QWidget *parent, bool readOnly = false)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(readOnly);
    // Shown values look different from the ones to type.
    if (readOnly) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    return edit;
}

// Returns the group and hands its new form layout back through form for the caller to fill. Fields
// in the form grow to the full width.
QGroupBox *Group(const QString &caption, QWidget *parent, QFormLayout *&form)
{
    auto *group = new QGroupBox(caption, parent);
    form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return group;
}

// The row has no parent of its own; the caller's form takes it over when it is added.
QHBoxLayout *Buttons(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace

// Qt::Window makes this a separate top-level window, while parent still owns and deletes it.
TSimulatorWindow::TSimulatorWindow(TDeviceSimulator &simulator, TSimulatorLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , FSimulator(simulator)
    , FLog(log)
{
    setWindowTitle(QStringLiteral("Dispenser-Simulator"));
    auto *grid = new QGridLayout;
    // Row 0 holds the order group and the quality group across columns 1 and 2. Row 1 holds KMX
    // III, KMX II and VTQ, and all three columns stretch equally.
    grid->addWidget(CreateOrderGroup(), 0, 0);
    grid->addWidget(CreateQualityGroup(), 0, 1, 1, 2);
    grid->addWidget(CreateKmx3Group(), 1, 0);
    grid->addWidget(CreateKmx2Group(), 1, 1);
    grid->addWidget(CreateVtqGroup(), 1, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // Stretch 1 gives the log all extra height.
    layout->addWidget(CreateLog(), 1);
    resize(820, 560);

    connect(&simulator, &TDeviceSimulator::Status, this, &TSimulatorWindow::AddStatus);
    // Must follow CreateLog, since RichEditSimulator is only created there and a connection to a
    // null receiver would not be made.
    connect(&log, &TSimulatorLog::Cleared, FFields.RichEditSimulator, &QTextEdit::clear);
    connect(&log, &TSimulatorLog::LineAdded, this, &TSimulatorWindow::AppendLogLine);
}

QWidget *TSimulatorWindow::CreateOrderGroup()
{
    QFormLayout *form = nullptr;
    QGroupBox *group = Group(QStringLiteral("Auftrag"), this, form);
    FFields.EditAuftragNummer = Edit(QStringLiteral("1000000731"), group);
    // 5.3 l written with this system's decimal separator, as it is read.
    FFields.EditMenge = Edit(QLocale().toString(5.3), group);
    FFields.EditPos = Edit(QStringLiteral("12"), group);
    form->addRow(QStringLiteral("Auftrag-Nummer"), FFields.EditAuftragNummer);
    form->addRow(QStringLiteral("Menge"), FFields.EditMenge);
    form->addRow(QStringLiteral("Pos"), FFields.EditPos);
    // Every change of the order Pos is copied to the VTQ Pos and refreshes the quality display.
    connect(FFields.EditPos, &QLineEdit::textChanged, this, &TSimulatorWindow::PosChanged);
    return group;
}

QWidget *TSimulatorWindow::CreateQualityGroup()
{
    QFormLayout *form = nullptr;
    QGroupBox *group = Group(QStringLiteral("Sichern"), this, form);
    FFields.EditQualityname = Edit(QString(), group, true);
    FFields.EditQuality = Edit(QUALITY, group, true);
    FFields.EditExportNr = Edit(QString(), group, true);
    form->addRow(QStringLiteral("Qualityname"), FFields.EditQualityname);
    form->addRow(QStringLiteral("Quality"), FFields.EditQuality);
    form->addRow(QStringLiteral("ExportNr."), FFields.EditExportNr);
    return group;
}

QWidget *TSimulatorWindow::CreateKmx3Group()
{
    QFormLayout *form = nullptr;
    QGroupBox *group = Group(QStringLiteral("Seriell:KMX III"), this, form);
    FFields.EditKmx3Geraet = Edit(QStringLiteral("0"), group);
    FFields.EditKmx3Zapfstelle = Edit(QStringLiteral("2"), group);
    FFields.EditKmx3Bediener = Edit(QStringLiteral("1"), group);
    // Read-only: set by Kmx3Click to the state of the last button pressed.
    FFields.EditKmx3Abgabestatus = Edit(QStringLiteral("1"), group, true);
    FFields.ButtonKmx3Freigabe = new QPushButton(QStringLiteral("Freigabe"), group);
    FFields.ButtonKmx3Sichern = new QPushButton(QStringLiteral("Sichern"), group);
    form->addRow(QStringLiteral("Gerät"), FFields.EditKmx3Geraet);
    form->addRow(QStringLiteral("Zapfstelle=JOB"), FFields.EditKmx3Zapfstelle);
    form->addRow(QStringLiteral("Bediener"), FFields.EditKmx3Bediener);
    form->addRow(QStringLiteral("Abgabestatus"), FFields.EditKmx3Abgabestatus);
    form->addRow(Buttons({ FFields.ButtonKmx3Freigabe, FFields.ButtonKmx3Sichern }));
    // Both buttons share Kmx3Click and differ only in the state passed on.
    connect(FFields.ButtonKmx3Freigabe, &QPushButton::clicked, this,
        [this] { Kmx3Click(TDeviceSimulator::STATE_RELEASE); });
    connect(FFields.ButtonKmx3Sichern, &QPushButton::clicked, this,
        [this] { Kmx3Click(TDeviceSimulator::STATE_FINISHED); });
    return group;
}

QWidget *TSimulatorWindow::CreateKmx2Group()
{
    QFormLayout *form = nullptr;
    QGroupBox *group = Group(QStringLiteral("Seriell:KMX II"), this, form);
    FFields.EditKmx2Geraet = Edit(QStringLiteral("0"), group);
    FFields.EditKmx2Zapfstelle = Edit(QStringLiteral("1"), group);
    FFields.EditKmx2Bediener = Edit(QStringLiteral("1"), group);
    FFields.EditKmx2Abgabestatus = Edit(QStringLiteral("1"), group, true);
    // Passed as the last argument of Kmx2Step on each KMX II click.
    FFields.CheckBoxViaDataTelegram = new QCheckBox(QStringLiteral("via DataTelegram"), group);
    FFields.ButtonKmx2Freigabe = new QPushButton(QStringLiteral("Freigabe"), group);
    FFields.ButtonKmx2Sichern = new QPushButton(QStringLiteral("Sichern"), group);
    form->addRow(QStringLiteral("Gerät"), FFields.EditKmx2Geraet);
    form->addRow(QStringLiteral("Zapfstelle=JOB"), FFields.EditKmx2Zapfstelle);
    form->addRow(QStringLiteral("Bediener"), FFields.EditKmx2Bediener);
    form->addRow(QStringLiteral("Abgabestatus"), FFields.EditKmx2Abgabestatus);
    form->addRow(FFields.CheckBoxViaDataTelegram);
    form->addRow(Buttons({ FFields.ButtonKmx2Freigabe, FFields.ButtonKmx2Sichern }));
    connect(FFields.ButtonKmx2Freigabe, &QPushButton::clicked, this,
        [this] { Kmx2Click(TDeviceSimulator::STATE_RELEASE); });
    connect(FFields.ButtonKmx2Sichern, &QPushButton::clicked, this,
        [this] { Kmx2Click(TDeviceSimulator::STATE_FINISHED); });
    return group;
}

QWidget *TSimulatorWindow::CreateVtqGroup()
{
    QFormLayout *form = nullptr;
    QGroupBox *group = Group(QStringLiteral("LAN:VTQ"), this, form);
    FFields.EditVtqWerknummer = Edit(QStringLiteral("12345678"), group);
    // Read-only: filled only from the order Pos through PosChanged.
    FFields.EditVtqPos = Edit(QStringLiteral("20"), group, true);
    FFields.EditVtqClientIP = Edit(DEFAULT_CLIENT_IP, group);
    FFields.EditVtqQuality = Edit(QUALITY, group);
    FFields.ButtonVtqAuftragCheck = new QPushButton(QStringLiteral("Auftrag check"), group);
    FFields.ButtonVtqFreigabe = new QPushButton(QStringLiteral("1.Freigabe"), group);
    FFields.ButtonVtqSichern = new QPushButton(QStringLiteral("2.Sichern"), group);
    form->addRow(QStringLiteral("Werknummer"), FFields.EditVtqWerknummer);
    form->addRow(QStringLiteral("Pos"), FFields.EditVtqPos);
    form->addRow(QStringLiteral("client IP"), FFields.EditVtqClientIP);
    form->addRow(QStringLiteral("Quality"), FFields.EditVtqQuality);
    form->addRow(FFields.ButtonVtqAuftragCheck);
    form->addRow(Buttons({ FFields.ButtonVtqFreigabe, FFields.ButtonVtqSichern }));
    // The lambdas read the edits when called, so each click sends the values shown at that moment.
    // Each connection captures its own copy of them.
    const auto order = [this] {
        return TSimOrder { FFields.EditAuftragNummer->text(), FFields.EditMenge->text(), FFields.EditPos->text() };
    };
    const auto unit = [this] {
        return TSimUnit { FFields.EditVtqWerknummer->text(), FFields.EditVtqPos->text(),
            FFields.EditVtqClientIP->text(), FFields.EditVtqQuality->text() };
    };
    connect(FFields.ButtonVtqAuftragCheck, &QPushButton::clicked, this,
        [this, order, unit] { FSimulator.VtqAuftragCheck(order(), unit()); });
    connect(FFields.ButtonVtqFreigabe, &QPushButton::clicked, this,
        [this, order, unit] { FSimulator.VtqFreigabe(order(), unit()); });
    connect(FFields.ButtonVtqSichern, &QPushButton::clicked, this,
        [this, order, unit] { FSimulator.VtqSichern(order(), unit()); });
    return group;
}

QTextEdit *TSimulatorWindow::CreateLog()
{
    FFields.RichEditSimulator = new QTextEdit(this);
    FFields.RichEditSimulator->setReadOnly(true);
    FFields.RichEditSimulator->setLineWrapMode(QTextEdit::NoWrap);
    return FFields.RichEditSimulator;
}

// order is built non-const from the edits, and its Pos is written back after the step. Any
// position the step leaves in order therefore shows in EditPos and, through PosChanged, in the VTQ
// group.
void TSimulatorWindow::Kmx3Click(int state)
{
    FFields.EditKmx3Abgabestatus->setText(QString::number(state));
    TSimOrder order { FFields.EditAuftragNummer->text(), FFields.EditMenge->text(), FFields.EditPos->text() };
    const TSimPoint point { FFields.EditKmx3Geraet->text(), FFields.EditKmx3Zapfstelle->text(),
        FFields.EditKmx3Bediener->text() };
    FSimulator.Kmx3Step(state, order, point);
    FFields.EditPos->setText(order.Pos);
}

// Works like Kmx3Click, but the KMX II step also receives the via-DataTelegram choice.
void TSimulatorWindow::Kmx2Click(int state)
{
    FFields.EditKmx2Abgabestatus->setText(QString::number(state));
    TSimOrder order { FFields.EditAuftragNummer->text(), FFields.EditMenge->text(), FFields.EditPos->text() };
    const TSimPoint point { FFields.EditKmx2Geraet->text(), FFields.EditKmx2Zapfstelle->text(),
        FFields.EditKmx2Bediener->text() };
    FSimulator.Kmx2Step(state, order, point, FFields.CheckBoxViaDataTelegram->isChecked());
    FFields.EditPos->setText(order.Pos);
}

// Writing EditPos fires PosChanged when the text changes, before the button is clicked. No step
// here plays the KMX II group.
void TSimulatorWindow::Play(TStep step, const TSimOrder &order)
{
    FFields.EditAuftragNummer->setText(order.Auftrag);
    FFields.EditMenge->setText(order.Menge);
    FFields.EditPos->setText(order.Pos);
    // The window's own buttons, so a step plays exactly as when clicked here.
    switch (step) {
    case StepKmx3Release:
        FFields.ButtonKmx3Freigabe->click();
        break;
    case StepKmx3Save:
        FFields.ButtonKmx3Sichern->click();
        break;
    case StepVtqCheck:
        FFields.ButtonVtqAuftragCheck->click();
        break;
    case StepVtqRelease:
        FFields.ButtonVtqFreigabe->click();
        break;
    case StepVtqSave:
        FFields.ButtonVtqSichern->click();
        break;
    }
}

// unit is a copy, so replacing ClientIP with this window's value leaves the caller's unit
// unchanged. finished chooses Sichern; otherwise the order check runs.
void TSimulatorWindow::PlayUnit(bool finished, const TSimOrder &order, TSimUnit unit)
{
    unit.ClientIP = FFields.EditVtqClientIP->text();
    if (finished)
        FSimulator.VtqSichern(order, unit);
    else
        FSimulator.VtqAuftragCheck(order, unit);
}

void TSimulatorWindow::PosChanged()
{
    FFields.EditVtqPos->setText(FFields.EditPos->text());
    ShowQuality();
}

// Refilled each time the window shows and each time the order Pos changes.
void TSimulatorWindow::ShowQuality()
{
    const TQualityName name = FSimulator.QualityInfo(FFields.EditQuality->text());
    FFields.EditQualityname->setText(name.Qualityname);
    FFields.EditExportNr->setText(name.Designation);
}

void TSimulatorWindow::ShowSimulator()
{
    // Moves to the fixed LEFT, TOP place before each show, so a window the user moved returns
    // there.
    move(LEFT, TOP);
    show();
    raise();
}

void TSimulatorWindow::ToggleSimulator()
{
    if (isVisible())
        hide();
    else
        ShowSimulator();
}

void TSimulatorWindow::AddStatus(const QString &text) { FLog.AddStatus(text); }

void TSimulatorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The log is told whether the window shows; it writes only while shown.
    FLog.SetShowing(true);
    // The database is connected after the window was created.
    ShowQuality();
}

void TSimulatorWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FLog.SetShowing(false);
}

void TSimulatorWindow::AppendLogLine(const QString &line)
{
    QTextEdit *log = FFields.RichEditSimulator;
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    // Courier New at 8 points, with a typewriter style hint so a fixed-pitch font stands in where
    // Courier New is missing.
    QFont font(QStringLiteral("Courier New"), 8);
    font.setStyleHint(QFont::TypeWriter);
    format.setFont(font);
    // A new block is started only after existing text, so the first line has no empty line before
    // it.
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line, format);
    // Scrolls to the newest line after each append.
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    // Shown at once, also while the caller goes on with a long step.
    log->viewport()->repaint();
}
