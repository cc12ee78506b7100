/*
 * Decides whether the main window may close. A quit from the hub's lifecycle marks closing and
 * ends the loop directly, while a user close asks first unless skipped.
 */
#include "CloseSequence.h"

#include <QCoreApplication>

#include "Hub.h"
#include "ProgramLifecycle.h"

TCloseSequence::TCloseSequence(THub &hub, TQuestion ask, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FAsk(std::move(ask))
{
    // The daily restart and the hub's own end close the window without asking.
    connect(&FHub.Lifecycle(), &TProgramLifecycle::QuitRequested, this, [this] {
        FClosing = true;
        QCoreApplication::quit();
    });
}

bool TCloseSequence::CloseRequested()
{
    if (FClosing)
        return true;
    // On No the lifecycle is told the question was answered, and the window stays open.
    if (!FNoDatabase && !FWithoutQuestion && !FAsk()) {
        FHub.Lifecycle().CloseQuestionAnswered();
        return false;
    }
    // Stopping comes before the hub's stop, so the window's workers end first.
    emit Stopping();
    FClosing = true;
    FHub.Stop();
    QCoreApplication::quit();
    return true;
}
