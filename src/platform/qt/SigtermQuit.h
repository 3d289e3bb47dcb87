// Turns SIGTERM into a quit request of the application, as if the desktop had asked it to end:
// the signal handler only writes a byte to a pipe, and the event loop, watching the pipe, asks
// the application to quit.
#pragma once

#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

namespace quillmark {

class TSigtermQuit : public QObject {
public:
    // Construct on the main thread once the application object exists; one at a time. The
    // handler that was in place before comes back when the object is destroyed.
    TSigtermQuit();
    ~TSigtermQuit() override;
    TSigtermQuit(const TSigtermQuit&) = delete;
    TSigtermQuit& operator=(const TSigtermQuit&) = delete;

private:
    void Received();

    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_ {};
};

} // namespace quillmark
