// What the companion needs of the terminal it runs in (a console on Windows): whether someone
// can answer a question on it, whether it takes a line updated in place and how wide it is,
// and the requests to stop that reach the program from it or from the system.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

namespace quillmark::batch {

// True when standard input is a terminal someone can type an answer on (on Windows a console;
// the null device is none, though the C library calls it a character device).
bool StandardInputIsTerminal();

// True when out is a terminal that takes a line updated in place with "\r" and "\033[K" (on
// Windows a console, whose virtual-terminal processing this switches on).
bool PrepareInPlaceLine(std::FILE* out);

// The width in columns of the terminal out writes to; 80 when it cannot be told.
std::size_t TerminalWidth(std::FILE* out);

// What a request to stop does; called on a thread of its own, never on the main thread.
class TStopRequests {
public:
    virtual ~TStopRequests() = default;
    // Ctrl+C (on Windows also Ctrl+Break).
    virtual void Interrupt() = 0;
    // A request to end the program now, which ends with exitCode: 128 + the signal number on
    // POSIX (TERM 143, HUP 129, QUIT 131); 129 on Windows when the console is closed or the
    // session ends. May return only when the program goes on running after all.
    virtual void Quit(int exitCode) = 0;
};

constexpr int kExitHangUp = 129;
constexpr int kExitInterrupted = 130;

// For its lifetime, hands every request to stop that reaches the program to requests, on a
// thread other than the main thread. Create it on the main thread before any other thread is
// started: on POSIX the threads started meanwhile take none of those signals.
class TStopRouting {
public:
    explicit TStopRouting(TStopRequests& requests);
    ~TStopRouting();
    TStopRouting(const TStopRouting&) = delete;
    TStopRouting& operator=(const TStopRouting&) = delete;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

#ifdef _WIN32
// The console-control handler TStopRouting installs: Ctrl+C and Ctrl+Break interrupt; closing
// the console, logging off and shutting down quit. Gives nonzero when it handled the event.
int __stdcall ConsoleControlHandler(unsigned long event);
#endif

} // namespace quillmark::batch
