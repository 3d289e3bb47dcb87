#include "tools/Console.h"

#include "platform/win32/Win32.h"

#include <io.h>

#include <atomic>

namespace quillmark::batch {

namespace {

HANDLE HandleOf(std::FILE* out) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(out)));
}

std::atomic<TStopRequests*> stopRequests{nullptr};

} // namespace

bool StandardInputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool PrepareInPlaceLine(std::FILE* out) {
    const HANDLE console = HandleOf(out);
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode) == 0) {
        return false;
    }
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::size_t TerminalWidth(std::FILE* out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(HandleOf(out), &info) != 0) {
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0) {
            return static_cast<std::size_t>(width);
        }
    }
    return 80;
}

// The system runs the handler on a thread of its own for each event. After a close, logoff or
// shutdown event the process ends as soon as the handler returns, so Quit must not return
// before the program has ended itself.
int __stdcall ConsoleControlHandler(unsigned long event) {
    TStopRequests* const requests = stopRequests.load();
    if (requests == nullptr) {
        return FALSE;
    }
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        requests->Interrupt();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        requests->Quit(kExitHangUp);
        return TRUE;
    default:
        return FALSE;
    }
}

struct TStopRouting::TState {
    TStopRequests* FPrevious = nullptr;
};

TStopRouting::TStopRouting(TStopRequests& requests) : FState(std::make_unique<TState>()) {
    FState->FPrevious = stopRequests.exchange(&requests);
    ::SetConsoleCtrlHandler(ConsoleControlHandler, TRUE);
}

TStopRouting::~TStopRouting() {
    ::SetConsoleCtrlHandler(ConsoleControlHandler, FALSE);
    stopRequests.store(FState->FPrevious);
}

} // namespace quillmark::batch
