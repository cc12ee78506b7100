#pragma once

#include <functional>

class QObject;

// Runs call on the thread of context and returns once it has run. Called from
// that thread itself it runs the call directly: a blocking queued call there
// would wait for itself. The thread of context must be running its event loop
// (or be draining the context's posted calls) for the call to return.
void BlockingHandOver(QObject *context, const std::function<void()> &call);
