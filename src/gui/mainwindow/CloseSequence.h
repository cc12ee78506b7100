#pragma once

#include <functional>

#include <QObject>

class THub;

// How the main window ends: the close question (skipped when closing without
// one or without a database), the hub's orderly stop and the end of the event
// loop. A "No" still ends the Watchdog and saves the settings. Once closing
// has begun, further close requests pass without a question.
class TCloseSequence : public QObject
{
    Q_OBJECT

public:
    using TQuestion = std::function<bool()>;

    TCloseSequence(THub &hub, TQuestion ask, QObject *parent = nullptr);

    // Termination signals and the end of the user session: as if answered Yes.
    void SkipQuestion() { FWithoutQuestion = true; }
    // Without a database there is nothing to ask about.
    void SetNoDatabase() { FNoDatabase = true; }
    // Whether the window may close. On yes the engines have stopped and the
    // event loop is ending.
    bool CloseRequested();

signals:
    // Before the hub stops: the window's own workers and timers end.
    void Stopping();

private:
    THub &FHub;
    TQuestion FAsk;
    bool FWithoutQuestion = false;
    bool FNoDatabase = false;
    bool FClosing = false;
};
