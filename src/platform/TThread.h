// A thread class in the manner of a desktop toolkit's: the body is a virtual method, the owner
// starts the thread, asks it to stop through a flag, and waits for it; the thread can hand
// calls to the main thread and runs a termination handler there when its body has ended.
#pragma once

#include "platform/CallChannel.h"

#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quillmark {

class TThread {
public:
    using TNotifyEvent = std::function<void(TThread& sender)>;

    // The thread is created suspended: its body runs only once Start() is called. (C++ cannot
    // run a derived class's body before that class has been constructed, so there is no
    // running start.) It registers with the main thread's call channel.
    TThread();
    // A derived class must stop and wait for the thread in its own destructor (see
    // TerminateAndWait); by the time this runs, the body can no longer be called safely.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the body on a new thread; once only.
    void Start();
    // Sets the stop request and nothing else: the body reads it where it chooses to.
    void Terminate() noexcept { FTerminated.store(true); }
    bool Terminated() const noexcept { return FTerminated.load(); }
    // True once the body has ended, before the termination handler runs.
    bool Finished() const noexcept { return FFinished.load(); }
    // Blocks until the thread has ended. On the main thread it keeps serving the thread's calls
    // to the main thread meanwhile, so a thread that makes such a call at the end cannot
    // deadlock it. Returns at once for a thread that was never started.
    void WaitFor();

    // The handler run on the main thread when the body has ended; set before Start().
    void SetOnTerminate(TNotifyEvent handler) { FOnTerminate = std::move(handler); }
    // When set, the object deletes itself once the thread has ended. False by default.
    void SetFreeOnTerminate(bool value) noexcept { FFreeOnTerminate = value; }

    // The exception that ended the body, if one did; the thread keeps it so that its owner can
    // tell why the work stopped.
    std::exception_ptr FatalException() const { return FFatalException; }

protected:
    // The termination step: runs the termination handler on the main thread.
    virtual void DoTerminate();
    // The thread body.
    virtual void Execute() = 0;

    // Runs method on the main thread and waits for it; an exception it raises there is raised
    // again here.
    void Synchronize(const std::function<void()>& method) { FChannel.Call(method); }

    // For derived destructors: asks an unfinished thread to stop, then waits for it.
    void TerminateAndWait();

private:
    void ThreadProc();

    TCallChannel& FChannel;
    std::thread FThread;
    // Held by Start until FThread holds the new thread.
    std::mutex FLaunching;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FEnded{false};
    bool FFreeOnTerminate = false;
    TNotifyEvent FOnTerminate;
    std::exception_ptr FFatalException;
};

} // namespace quillmark
