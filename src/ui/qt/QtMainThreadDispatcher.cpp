#include "ui/qt/QtMainThreadDispatcher.h"

#include <QMetaObject>

namespace quillmark {

TQtMainThreadDispatcher::TQtMainThreadDispatcher() = default;

void TQtMainThreadDispatcher::Wake() {
    // Not a blocking queued call: the worker already waits inside the channel, and a wait on
    // the main thread serves the channel directly, so nothing here can deadlock.
    QMetaObject::invokeMethod(
        &FContext, [this] { FChannel.ServePending(); }, Qt::QueuedConnection);
}

} // namespace quillmark
