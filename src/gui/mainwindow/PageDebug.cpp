/*
 * Builds the Debug tab from a TMonitorOutput. It holds the trace view over the output's debug
 * model, a stop/start row with a telegram edit and Send, and a read-only matrix pane with Shutdown
 * on the right. Clicks become output calls or the SendTelegramRequested signal, and the output's
 * signals keep the button caption and the matrix text current. A click on a trace line is read
 * through TelegramHint and shown as a tooltip.
 */
#include "PageDebug.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "TelegramHint.h"

namespace {

// A KMX III release request for address 2, point 2: the debug injection's default.
const QString DEFAULT_DEBUG_TELEGRAM = QStringLiteral("2i121   10090988000000500000000112201130");

} // namespace

// The stop/start caption is taken from the output's state here, because the caption connection
// below fires only on later changes.
TPageDebug::TPageDebug(TMonitorOutput &output, QWidget *parent)
    : QWidget(parent)
    , FOutput(output)
    , FStopStart(new QPushButton(output.TrafficStopped() ? QStringLiteral("start") : QStringLiteral("stop"), this))
    , FEditDebugTelegram(new QLineEdit(DEFAULT_DEBUG_TELEGRAM, this))
    , FSend(new QPushButton(QStringLiteral("Send"), this))
    , FTrace(new TMonitorView(output.DebugModel(), true, this))
    , FHintText(new QCheckBox(QStringLiteral("Hint Text"), this))
    , FMatrix(new QPlainTextEdit(this))
    , FShutdown(new QPushButton(QStringLiteral("Shutdown"), this))
{
    FHintText->setObjectName(QStringLiteral("CheckBoxHintText"));
    FHintText->setChecked(true);
    SetTag(FHintText, 2704);
    FTrace->AddButton(FHintText);
    FMatrix->setReadOnly(true);
    SetTag(FShutdown, 2710);
    FMatrix->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    FMatrix->setMaximumWidth(260);
    auto *right = new QVBoxLayout;
    right->addWidget(FMatrix);
    right->addWidget(FShutdown);
    auto *traffic = new QHBoxLayout;
    traffic->addWidget(FStopStart);
    traffic->addWidget(FEditDebugTelegram, 1);
    traffic->addWidget(FSend);
    // Kept as a member so AddToolPanel can append panels under the traffic row after construction.
    FLeft = new QVBoxLayout;
    FLeft->addWidget(FTrace, 1);
    FLeft->addLayout(traffic);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(FLeft, 1);
    layout->addLayout(right);

    // Stops and starts only the traffic list: debug mode, and with it this
    // tab, stays on.
    connect(FStopStart, &QPushButton::clicked, this, [this] { FOutput.SetTrafficStopped(!FOutput.TrafficStopped()); });
    // The caption follows the output's signal rather than the click, so a stop or start made
    // anywhere else shows here too.
    connect(&output, &TMonitorOutput::TrafficStoppedChanged, this,
        [this](bool stopped) { FStopStart->setText(stopped ? QStringLiteral("start") : QStringLiteral("stop")); });
    connect(FSend, &QPushButton::clicked, this,
        [this] { emit SendTelegramRequested(QStringLiteral(">") + FEditDebugTelegram->text()); });
    connect(FTrace->List(), &QListView::clicked, this, [this](const QModelIndex &index) { ShowHint(index.row()); });

    // Each print replaces the whole matrix text, with its lines joined by newlines.
    connect(&output, &TMonitorOutput::MatrixPrinted, this,
        [this](const QStringList &lines) { FMatrix->setPlainText(lines.join(QLatin1Char('\n'))); });
    // "clear" of the debug tab empties the monitor list too.
    connect(FTrace, &TMonitorView::ClearRequested, &output, [&output] { output.StatusModel()->Clear(); });
}

QString TPageDebug::HintFor(int row) const
{
    // A row outside the list gives an invalid index, whose data converts to an empty string.
    const QModelIndex index = FTrace->List()->model()->index(row, 0);
    return TelegramHint(index.data().toString());
}

void TPageDebug::AddToolPanel(QWidget *panel) { FLeft->addWidget(panel); }

void TPageDebug::ShowHint(int row)
{
    // The trace fills only in debug mode, so that is where the hint is read.
    if (!FHintText->isChecked() || FTrace->AutoScroll())
        return;
    const QString hint = HintFor(row);
    // Lines without a reading show no tooltip.
    if (!hint.isEmpty())
        QToolTip::showText(QCursor::pos(), hint, FTrace->List());
}
