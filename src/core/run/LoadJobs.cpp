#include "core/run/LoadJobs.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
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

} // namespace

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
