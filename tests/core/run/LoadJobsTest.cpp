#include "core/run/LoadJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillmark {
namespace {

// A flag one worker raises and another waits for.
class TSignal {
public:
    void Raise() {
        const std::lock_guard lock(FMutex);
        FRaised = true;
        FChanged.notify_all();
    }
    void Wait() {
        std::unique_lock lock(FMutex);
        FChanged.wait(lock, [this] { return FRaised; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FRaised = false;
};

std::string What(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(RunJobs, TakesEachEntryOnceOnWorkersOfItsOwn) {
    for (const std::size_t count : {0u, 1u, 5u, 50u}) {
        for (const std::size_t jobs : {1u, 2u, 4u, 8u}) {
            std::vector<std::atomic<int>> taken(count);
            std::atomic<bool> workerInRange{true};
            const TJobsOutcome outcome = RunJobs(
                count, jobs, [] { return false; },
                [&](std::size_t entry, std::size_t worker) {
                    ++taken[entry];
                    workerInRange = workerInRange && worker < jobs && worker < count;
                });
            EXPECT_EQ(outcome.completed, count) << count << " entries, " << jobs << " jobs";
            EXPECT_FALSE(outcome.failure);
            EXPECT_TRUE(workerInRange);
            for (const auto& times : taken) {
                EXPECT_EQ(times, 1);
            }
        }
    }
}

TEST(RunJobs, OneJobIsThePlainLoopOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> order;
    std::size_t stopTests = 0;
    const TJobsOutcome outcome = RunJobs(
        10, 1, [&] { return ++stopTests > 4; },
        [&](std::size_t entry, std::size_t) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            order.push_back(entry);
            if (entry == 6) {
                throw std::runtime_error("never reached");
            }
        });
    // The stop request is read before each claim: four steps, then the fifth test stops.
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(outcome.completed, 4u);
    EXPECT_FALSE(outcome.failure);

    order.clear();
    const TJobsOutcome failed = RunJobs(
        10, 1, [] { return false; },
        [&](std::size_t entry, std::size_t) {
            order.push_back(entry);
            if (entry == 2) {
                throw std::runtime_error("entry 2 failed");
            }
        });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(failed.completed, 2u);
    EXPECT_EQ(What(failed.failure), "entry 2 failed");
}

TEST(RunJobs, OfTwoFailuresTheFirstInListOrderIsKept) {
    for (const std::size_t jobs : {2u, 4u}) {
        // Entry 3 is held until entry 5, claimed later by another worker, has failed.
        TSignal fiveFailing;
        const TJobsOutcome outcome = RunJobs(
            10, jobs, [] { return false; },
            [&](std::size_t entry, std::size_t) {
                if (entry == 3) {
                    fiveFailing.Wait();
                    throw std::runtime_error("entry 3 failed");
                }
                if (entry == 5) {
                    fiveFailing.Raise();
                    throw std::runtime_error("entry 5 failed");
                }
            });
        EXPECT_EQ(What(outcome.failure), "entry 3 failed") << jobs << " jobs";
        // Entries 0 to 4 but 3 completed; with two jobs the other worker took 4 and 5 and
        // nothing after them.
        EXPECT_GE(outcome.completed, 4u);
        if (jobs == 2) {
            EXPECT_EQ(outcome.completed, 4u);
        }
    }
}

} // namespace
} // namespace quillmark
