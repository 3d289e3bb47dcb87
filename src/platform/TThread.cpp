#include "platform/TThread.h"

#include <stdexcept>

namespace quillmark {

TThread::TThread() : channel_(MainCallChannel()) {}

TThread::~TThread() {
    // Last resort for a derived class that did not wait: never leave a joinable thread behind.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TThread::Start() {
    if (thread_.joinable() || ended_.load()) {
        throw std::logic_error("thread started twice");
    }
    // The body waits until thread_ holds the new thread, which it may detach at its end. A mutex,
    // not std::atomic::wait: where the library has no futex to wait on (the Windows build),
    // that wait can miss its notify and never wake.
    const std::lock_guard launching(launching_);
    thread_ = std::thread([this] {
        { const std::lock_guard launched(launching_); }
        ThreadProc();
    });
}

void TThread::ThreadProc() {
    try {
        Execute();
    } catch (...) {
        fatalException_ = std::current_exception();
    }
    const bool freeOnTerminate = freeOnTerminate_;
    finished_.store(true);
    try {
        DoTerminate();
    } catch (...) {
        // A failing handler ends only this thread, like a failing body.
        if (!fatalException_) {
            fatalException_ = std::current_exception();
        }
    }
    if (freeOnTerminate) {
        // Nobody waits for a thread that frees itself: nothing here may be touched afterwards.
        thread_.detach();
        delete this;
        return;
    }
    ended_.store(true);
    channel_.Notify();
}

void TThread::DoTerminate() {
    if (onTerminate_) {
        Synchronize([this] { onTerminate_(*this); });
    }
}

void TThread::WaitFor() {
    if (!thread_.joinable()) {
        return;
    }
    if (channel_.OnOwnerThread()) {
        channel_.ServeUntil([this] { return ended_.load(); });
    }
    thread_.join();
}

void TThread::TerminateAndWait() {
    if (!Finished()) {
        Terminate();
    }
    WaitFor();
}

} // namespace quillmark
