#include "platform/CallChannel.h"

#include "platform/MainThreadDispatcher.h"

#include <atomic>
#include <cassert>
#include <stdexcept>

namespace quillmark {

TCallChannel::TCallChannel(TMainThreadDispatcher* dispatcher)
    : FDispatcher(dispatcher), FOwner(std::this_thread::get_id()) {}

void TCallChannel::Call(const std::function<void()>& call) {
    if (OnOwnerThread()) {
        call();
        return;
    }
    TRequest request{&call, nullptr, false};
    std::unique_lock lock(FMutex);
    FPending.push_back(&request);
    FChanged.notify_all();
    if (FDispatcher != nullptr) {
        FDispatcher->Wake();
    }
    FChanged.wait(lock, [&] { return request.done; });
    if (request.failure) {
        std::rethrow_exception(request.failure);
    }
}

void TCallChannel::Run(TRequest& request) {
    try {
        (*request.call)();
    } catch (...) {
        request.failure = std::current_exception();
    }
    std::lock_guard lock(FMutex);
    request.done = true;
    FChanged.notify_all();
}

void TCallChannel::ServePending() {
    assert(OnOwnerThread());
    for (;;) {
        TRequest* request = nullptr;
        {
            std::lock_guard lock(FMutex);
            if (FPending.empty()) {
                return;
            }
            request = FPending.front();
            FPending.pop_front();
        }
        Run(*request);
    }
}

void TCallChannel::ServeUntil(const std::function<bool()>& done) {
    while (!ServeFor(std::chrono::hours(1), done)) {
    }
}

bool TCallChannel::ServeFor(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
    assert(OnOwnerThread());
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        ServePending();
        std::unique_lock lock(FMutex);
        if (!FChanged.wait_until(lock, until, [&] { return done() || !FPending.empty(); })) {
            return false;
        }
        if (FPending.empty()) {
            return true;
        }
    }
}

void TCallChannel::Notify() {
    std::lock_guard lock(FMutex);
    FChanged.notify_all();
}

namespace {

std::atomic<TCallChannel*> mainChannel{nullptr};

} // namespace

TCallChannel& MainCallChannel() {
    TCallChannel* channel = mainChannel.load();
    if (channel == nullptr) {
        throw std::logic_error("no main call channel has been set");
    }
    return *channel;
}

TScopedMainCallChannel::TScopedMainCallChannel(TCallChannel& channel)
    : FPrevious(mainChannel.exchange(&channel)) {}

TScopedMainCallChannel::~TScopedMainCallChannel() {
    mainChannel.store(FPrevious);
}

} // namespace quillmark
