#include "platform/CallChannel.h"

#include "platform/MainThreadDispatcher.h"

#include <atomic>
#include <cassert>
#include <stdexcept>

namespace quillmark {

TCallChannel::TCallChannel(TMainThreadDispatcher* dispatcher)
    : dispatcher_(dispatcher), owner_(std::this_thread::get_id()) {}

void TCallChannel::Call(const std::function<void()>& call) {
    if (OnOwnerThread()) {
        call();
        return;
    }
    TRequest request{&call, nullptr, false};
    std::unique_lock lock(mutex_);
    pending_.push_back(&request);
    changed_.notify_all();
    if (dispatcher_ != nullptr) {
        dispatcher_->Wake();
    }
    changed_.wait(lock, [&] { return request.done; });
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
    std::lock_guard lock(mutex_);
    request.done = true;
    changed_.notify_all();
}

void TCallChannel::ServePending() {
    assert(OnOwnerThread());
    for (;;) {
        TRequest* request = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                return;
            }
            request = pending_.front();
            pending_.pop_front();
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
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, until, [&] { return done() || !pending_.empty(); })) {
            return false;
        }
        if (pending_.empty()) {
            return true;
        }
    }
}

void TCallChannel::Notify() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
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
    : previous_(mainChannel.exchange(&channel)) {}

TScopedMainCallChannel::~TScopedMainCallChannel() {
    mainChannel.store(previous_);
}

} // namespace quillmark
