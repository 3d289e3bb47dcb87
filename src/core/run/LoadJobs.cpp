#include "core/run/LoadJobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quillmark {

namespace {

// The entries not yet claimed. Claims come in list order from one atomic index; closing moves
// the index far past the end, so that every claim after the close finds nothing, whichever
// worker makes it.
class TClaims {
public:
    explicit TClaims(std::size_t count) : FCount(count) {}

    // The next entry in list order, or false once the list is used up or closed.
    bool Claim(std::size_t& entry) {
        entry = FNext.fetch_add(1);
        return entry < FCount;
    }
    void Close() { FNext.store(kClosed); }

private:
    // Far enough below the top that the claims made after a close cannot wrap around.
    static constexpr std::size_t kClosed = std::numeric_limits<std::size_t>::max() / 2;

    const std::size_t FCount;
    std::atomic<std::size_t> FNext{0};
};

// What one worker did; read only once it has ended.
struct TWorkerTally {
    std::size_t completed = 0;
    std::size_t failedEntry = 0;
    std::exception_ptr failure;
};

void RunWorker(TClaims& claims, std::size_t worker, const std::function<bool()>& stopRequested,
               const TJobStep& step, TWorkerTally& tally) {
    std::size_t entry = 0;
    while (!stopRequested() && claims.Claim(entry)) {
        try {
            step(entry, worker);
        } catch (...) {
            tally.failure = std::current_exception();
            tally.failedEntry = entry;
            claims.Close();
            return;
        }
        ++tally.completed;
    }
}

// Joins the helper threads however the calling thread leaves.
class THelpers {
public:
    ~THelpers() {
        for (std::thread& helper : threads) {
            helper.join();
        }
    }
    std::vector<std::thread> threads;
};

// The shared state of an ordered run: the next entry to claim, the next to deliver, and which of
// the entries in the window are computed (or failed).
class TOrderedRun {
public:
    TOrderedRun(std::size_t count, std::size_t window, const TOrderedSteps& steps)
        : FCount(count), FWindow(window), FSteps(steps), FDone(window, 0), FFailures(window) {}

    // A helper thread: claims, prepares and computes entries until the list is used up or the
    // run ends.
    void Work(std::size_t worker) {
        std::unique_lock lock(FMutex);
        for (;;) {
            FRoom.wait(lock, [&] { return FEnded || FNextClaim < FNextDelivery + FWindow; });
            if (FEnded || FNextClaim >= FCount) {
                return;
            }
            const std::size_t entry = FNextClaim++;
            std::exception_ptr failure;
            try {
                FSteps.prepare(entry);
                lock.unlock();
                FSteps.compute(entry, worker);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!lock.owns_lock()) {
                lock.lock();
            }
            FFailures[entry % FWindow] = failure;
            FDone[entry % FWindow] = 1;
            FComputed.notify_all();
        }
    }

    // The calling thread: delivers the entries in list order as they are computed.
    void Deliver() {
        for (std::size_t entry = 0; entry < FCount; ++entry) {
            std::exception_ptr failure;
            {
                std::unique_lock lock(FMutex);
                FComputed.wait(lock, [&] { return FDone[entry % FWindow] != 0; });
                FDone[entry % FWindow] = 0;
                failure = std::exchange(FFailures[entry % FWindow], nullptr);
            }
            if (failure || !FSteps.deliver(entry)) {
                End();
                if (failure) {
                    std::rethrow_exception(failure);
                }
                return;
            }
            const std::lock_guard lock(FMutex);
            FNextDelivery = entry + 1;
            FRoom.notify_all();
        }
    }

    void End() {
        const std::lock_guard lock(FMutex);
        FEnded = true;
        FRoom.notify_all();
    }

private:
    const std::size_t FCount;
    const std::size_t FWindow;
    const TOrderedSteps& FSteps;
    std::mutex FMutex;
    std::condition_variable FRoom;
    std::condition_variable FComputed;
    std::size_t FNextClaim = 0;
    std::size_t FNextDelivery = 0;
    bool FEnded = false;
    std::vector<std::uint8_t> FDone;
    std::vector<std::exception_ptr> FFailures;
};

} // namespace

void RunOrderedJobs(std::size_t count, std::size_t jobs, std::size_t window,
                    const TOrderedSteps& steps) {
    if (jobs <= 1 || count <= 1) {
        for (std::size_t entry = 0; entry < count; ++entry) {
            steps.prepare(entry);
            steps.compute(entry, 0);
            if (!steps.deliver(entry)) {
                return;
            }
        }
        return;
    }
    TOrderedRun run(count, std::max<std::size_t>(1, window), steps);
    THelpers helpers;
    const std::size_t workers = std::min(jobs, count);
    helpers.threads.reserve(workers);
    for (std::size_t worker = 0; worker < workers; ++worker) {
        try {
            helpers.threads.emplace_back([&run, worker] { run.Work(worker); });
        } catch (const std::system_error&) {
            break;
        }
    }
    if (helpers.threads.empty()) {
        // No thread could be started: the calling thread does it all, in turn.
        RunOrderedJobs(count, 1, window, steps);
        return;
    }
    try {
        run.Deliver();
    } catch (...) {
        run.End();
        throw;
    }
    run.End();
}

TJobsOutcome RunJobs(std::size_t count, std::size_t jobs,
                     const std::function<bool()>& stopRequested, const TJobStep& step) {
    const std::size_t workers = std::max<std::size_t>(1, std::min(jobs, count));
    TClaims claims(count);
    std::vector<TWorkerTally> tallies(workers);
    {
        THelpers helpers;
        helpers.threads.reserve(workers - 1);
        for (std::size_t worker = 1; worker < workers; ++worker) {
            try {
                helpers.threads.emplace_back(RunWorker, std::ref(claims), worker,
                                             std::cref(stopRequested), std::cref(step),
                                             std::ref(tallies[worker]));
            } catch (const std::system_error&) {
                break;
            }
        }
        RunWorker(claims, 0, stopRequested, step, tallies[0]);
    }
    TJobsOutcome outcome;
    const TWorkerTally* firstFailure = nullptr;
    for (const TWorkerTally& tally : tallies) {
        outcome.completed += tally.completed;
        if (tally.failure && (!firstFailure || tally.failedEntry < firstFailure->failedEntry)) {
            firstFailure = &tally;
        }
    }
    if (firstFailure) {
        outcome.failure = firstFailure->failure;
    }
    return outcome;
}

} // namespace quillmark
