#include "tools/Console.h"

#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace quillmark::batch {

bool StandardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

bool PrepareInPlaceLine(std::FILE* out) {
    return ::isatty(::fileno(out)) != 0;
}

std::size_t TerminalWidth(std::FILE* out) {
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

namespace {

// Sent by the routing to its own thread to end it.
constexpr int kEndRouting = SIGUSR1;

sigset_t RoutedSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, kEndRouting}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

} // namespace

// The signals are blocked on every thread and taken by one thread of the routing's own with
// sigwait, so that what they do is ordinary code, free to print, to wait for a save and to end
// the program. A write to a closed pipe fails instead of ending the program mid-save.
struct TStopRouting::TState {
    sigset_t FPreviousMask{};
    struct sigaction FPreviousPipe {};
    std::thread FThread;
};

TStopRouting::TStopRouting(TStopRequests& requests) : FState(std::make_unique<TState>()) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &FState->FPreviousPipe);
    const sigset_t signals = RoutedSignals();
    ::pthread_sigmask(SIG_BLOCK, &signals, &FState->FPreviousMask);
    FState->FThread = std::thread([&requests, signals] {
        for (;;) {
            int signal = 0;
            if (::sigwait(&signals, &signal) != 0 || signal == kEndRouting) {
                return;
            }
            if (signal == SIGINT) {
                requests.Interrupt();
            } else {
                requests.Quit(128 + signal);
            }
        }
    });
}

TStopRouting::~TStopRouting() {
    ::pthread_kill(FState->FThread.native_handle(), kEndRouting);
    FState->FThread.join();
    ::pthread_sigmask(SIG_SETMASK, &FState->FPreviousMask, nullptr);
    ::sigaction(SIGPIPE, &FState->FPreviousPipe, nullptr);
}

} // namespace quillmark::batch
