// The main thread's call channel served by Qt's event loop: each call a worker hands over is
// posted to the loop as a queued call, so a modal dialog's loop, the application's loop or a
// wait on the main thread runs it.
#pragma once

#include "platform/CallChannel.h"
#include "platform/MainThreadDispatcher.h"

#include <QObject>

namespace quillmark {

class TQtMainThreadDispatcher : public TMainThreadDispatcher {
public:
    // Construct on the main thread once the Qt application object exists; for its lifetime it
    // provides the main call channel that worker threads register with.
    TQtMainThreadDispatcher();
    ~TQtMainThreadDispatcher() override = default;

    TCallChannel& Channel() { return FChannel; }
    void Wake() override;

private:
    QObject FContext; // lives on the main thread; queued calls run in its thread
    TCallChannel FChannel{this};
    TScopedMainCallChannel FScope{FChannel};
};

} // namespace quillmark
