#include "SimulatorLog.h"

#include "BlockingHandOver.h"
#include "SimulatorInput.h"

TSimulatorLog::TSimulatorLog(QObject *parent)
    : QObject(parent)
{
}

void TSimulatorLog::AddStatus(const QString &text)
{
    // Blocking, so that a worker's lines appear in the order it wrote them
    // and before its next step.
    BlockingHandOver(this, [this, &text] { Write(text); });
}

void TSimulatorLog::Write(const QString &text)
{
    if (!FShowing)
        return;
    if (FLines.size() > MAX_LINES) {
        FLines.clear();
        emit Cleared();
    }
    const QString line = SimLogText(text);
    FLines.append(line);
    emit LineAdded(line);
}
