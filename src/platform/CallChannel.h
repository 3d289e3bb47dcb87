// Synchronous calls from worker threads into the thread that owns the channel (the main
// thread). A worker hands over a call and blocks until the owner has run it; an exception the
// call raises on the owner thread is carried back and raised again in the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quillmark {

class TMainThreadDispatcher;

class TCallChannel {
public:
    // The constructing thread becomes the owner. The dispatcher, if any, is woken for every call
    // handed over, so that an event loop serves it; it must outlive the channel.
    explicit TCallChannel(TMainThreadDispatcher* dispatcher = nullptr);
    TCallChannel(const TCallChannel&) = delete;
    TCallChannel& operator=(const TCallChannel&) = delete;

    bool OnOwnerThread() const { return std::this_thread::get_id() == FOwner; }

    // Runs call on the owner thread and waits for it; on the owner thread it runs at once.
    void Call(const std::function<void()>& call);

    // Owner thread: runs every call handed over so far.
    void ServePending();

    // Owner thread: serves calls until done() holds. done is tested again whenever a call has
    // been served and whenever Notify() is called.
    void ServeUntil(const std::function<bool()>& done);

    // Owner thread: the same for at most timeout; gives whether done() holds.
    bool ServeFor(std::chrono::milliseconds timeout, const std::function<bool()>& done);

    // Any thread: makes ServeUntil test its condition again. Call it after changing what the
    // condition reads.
    void Notify();

private:
    struct TRequest {
        const std::function<void()>* call;
        std::exception_ptr failure;
        bool done = false;
    };

    void Run(TRequest& request);

    TMainThreadDispatcher* FDispatcher;
    std::thread::id FOwner;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TRequest*> FPending;
};

// The channel of the main thread, which new threads register with. Set by the program (or a
// test) for as long as the channel lives.
TCallChannel& MainCallChannel();

class TScopedMainCallChannel {
public:
    explicit TScopedMainCallChannel(TCallChannel& channel);
    ~TScopedMainCallChannel();
    TScopedMainCallChannel(const TScopedMainCallChannel&) = delete;
    TScopedMainCallChannel& operator=(const TScopedMainCallChannel&) = delete;

private:
    TCallChannel* FPrevious;
};

} // namespace quillmark
