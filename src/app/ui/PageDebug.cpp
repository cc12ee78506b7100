/*
 * Lays out the Debug tab with the trace filling the left side. On the right, a read-only matrix
 * text of at most 260 px sits above the Shutdown button. Each time the output prints a matrix, the
 * text is replaced as a whole.
 */
#include "PageDebug.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "MonitorView.h"

TPageDebug::TPageDebug(TMonitorOutput &output, QWidget *parent)
    : QWidget(parent)
    , FTrace(new TMonitorView(output.DebugModel(), true, this))
    , FMatrix(new QPlainTextEdit(this))
    , FShutdown(new QPushButton(QStringLiteral("Shutdown"), this))
{
    FMatrix->setReadOnly(true);
    SetTag(FShutdown, 2710);
    FMatrix->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    FMatrix->setMaximumWidth(260);
    auto *right = new QVBoxLayout;
    right->addWidget(FMatrix);
    right->addWidget(FShutdown);
    auto *layout = new QHBoxLayout(this);
    // Stretch factor 1 gives all the extra width to the trace, so the right column keeps only its
    // natural width.
    layout->addWidget(FTrace, 1);
    layout->addLayout(right);

    // Both lambdas reach the output through a reference, so the output must outlive this page.
    connect(&output, &TMonitorOutput::MatrixPrinted, this,
        [this](const QStringList &lines) { FMatrix->setPlainText(lines.join(QLatin1Char('\n'))); });
    // "clear" of the debug tab empties the monitor list too.
    connect(FTrace, &TMonitorView::ClearRequested, &output, [&output] { output.StatusModel()->Clear(); });
}
