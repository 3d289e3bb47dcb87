#include "platform/TThread.h"

#include <stdexcept>

namespace quillmark {

TThread::TThread() : FChannel(MainCallChannel()) {}

TThread::~TThread() {
    // Last resort for a derived class that did not wait: never leave a joinable thread behind.
    if (FThread.joinable()) {
        FThread.join();
    }
}

void TThread::Start() {
    if (FThread.joinable() || FEnded.load()) {
        throw std::logic_error("thread started twice");
    }
    // The body waits until FThread holds the new thread, which it may detach at its end. A mutex,
    // not std::atomic::wait: where the library has no futex to wait on (the Windows build),
    // that wait can miss its notify and never wake.
    const std::lock_guard launching(FLaunching);
    FThread = std::thread([this] {
        { const std::lock_guard launched(FLaunching); }
        ThreadProc();
    });
}

void TThread::ThreadProc() {
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    const bool freeOnTerminate = FFreeOnTerminate;
    FFinished.store(true);
    try {
        DoTerminate();
    } catch (...) {
        // A failing handler ends only this thread, like a failing body.
        if (!FFatalException) {
            FFatalException = std::current_exception();
        }
    }
    if (freeOnTerminate) {
        // Nobody waits for a thread that frees itself: nothing here may be touched afterwards.
        FThread.detach();
        delete this;
        return;
    }
    FEnded.store(true);
    FChannel.Notify();
}

void TThread::DoTerminate() {
    if (FOnTerminate) {
        Synchronize([this] { FOnTerminate(*this); });
    }
}

void TThread::WaitFor() {
    if (!FThread.joinable()) {
        return;
    }
    if (FChannel.OnOwnerThread()) {
        FChannel.ServeUntil([this] { return FEnded.load(); });
    }
    FThread.join();
}

void TThread::TerminateAndWait() {
    if (!Finished()) {
        Terminate();
    }
    WaitFor();
}

} // namespace quillmark
