// Turns SIGTERM, SIGHUP and SIGQUIT into a quit request of the application, as if the desktop
// had asked it to end: the signal handler only writes a byte to a pipe, and the event loop,
// watching the pipe, asks the application to quit.
#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <memory>

class QSocketNotifier;

namespace quillmark {

class TQuitSignals : public QObject {
public:
    // The signals that ask the application to quit.
    static constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGQUIT};

    // Construct on the main thread once the application object exists; one at a time. The
    // handlers that were in place before come back when the object is destroyed.
    TQuitSignals();
    ~TQuitSignals() override;
    TQuitSignals(const TQuitSignals&) = delete;
    TQuitSignals& operator=(const TQuitSignals&) = delete;

private:
    void Received();

    int FPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::array<struct sigaction, kSignals.size()> FPrevious{};
};

} // namespace quillmark
