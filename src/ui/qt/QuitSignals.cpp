#include "ui/qt/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace quillmark {

namespace {

std::atomic<int> writeEnd{-1};

extern "C" void OnQuitSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request that is still to be served.
    [[maybe_unused]] const ssize_t ignored = ::write(writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

TQuitSignals::TQuitSignals() {
    if (::pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the pipe for the quit signals");
    }
    writeEnd.store(FPipe[1]);
    FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, &TQuitSignals::Received);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t handled;
    sigemptyset(&handled);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &FPrevious[i]);
        sigaddset(&handled, kSignals[i]);
    }
    // A parent may have started us with these signals blocked; now that they are handled, let
    // them in.
    pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
}

TQuitSignals::~TQuitSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &FPrevious[i], nullptr);
    }
    writeEnd.store(-1);
    FNotifier.reset();
    ::close(FPipe[0]);
    ::close(FPipe[1]);
}

void TQuitSignals::Received() {
    char bytes[16];
    while (::read(FPipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

} // namespace quillmark
