#pragma once

#include <atomic>
#include <memory>

#include <QString>

#include "FileWrite.h"

// Makes the writes of every file whose name ends with the given text fail at
// one step, with the error a full disk gives. Without a step it fails nothing
// and only counts the whole files committed and the appends (a spy). The
// fault goes away with the object.
class TFileFaults
{
public:
    explicit TFileFaults(const QString &nameEnd, std::optional<TFileStep> step = std::nullopt)
        : FState(std::make_shared<TState>())
    {
        auto state = FState;
        SetFileFault([state, nameEnd, step](TFileStep at, const QString &path) -> std::optional<QString> {
            if (!path.endsWith(nameEnd))
                return std::nullopt;
            if (at == fsCommit || at == fsClose)
                ++state->Writes;
            if (!step || at != *step)
                return std::nullopt;
            ++state->Faults;
            return QStringLiteral("No space left on device");
        });
    }
    ~TFileFaults() { SetFileFault({}); }
    TFileFaults(const TFileFaults &) = delete;
    TFileFaults &operator=(const TFileFaults &) = delete;

    // Steps that failed, and writes that got as far as their last step.
    int Faults() const { return FState->Faults; }
    int Writes() const { return FState->Writes; }

private:
    struct TState
    {
        std::atomic<int> Faults { 0 };
        std::atomic<int> Writes { 0 };
    };
    std::shared_ptr<TState> FState;
};
