#include "core/run/LoadJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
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

// The steps of an ordered run that records what it was given, each result in a slot of the
// window as the run asks.
struct TOrderedRecord {
    explicit TOrderedRecord(std::size_t window) : slots(window) {}

    TOrderedSteps Steps() {
        TOrderedSteps steps;
        steps.prepare = [this](std::size_t entry) {
            prepared.push_back(entry);
            slots[entry % slots.size()] = -1;
        };
        steps.compute = [this](std::size_t entry, std::size_t) {
            if (entry == failing) {
                throw std::runtime_error("entry " + std::to_string(entry) + " failed");
            }
            slots[entry % slots.size()] = static_cast<int>(entry) * 10;
        };
        steps.deliver = [this](std::size_t entry) {
            delivered.push_back(slots[entry % slots.size()]);
            return entry != lastWanted;
        };
        return steps;
    }

    std::vector<int> slots;
    std::vector<std::size_t> prepared;
    std::vector<int> delivered;
    std::size_t failing = SIZE_MAX;
    std::size_t lastWanted = SIZE_MAX;
};

std::vector<int> TimesTen(std::size_t count) {
    std::vector<int> values;
    for (std::size_t entry = 0; entry < count; ++entry) {
        values.push_back(static_cast<int>(entry) * 10);
    }
    return values;
}

TEST(RunOrderedJobs, DeliversEveryResultInListOrderFromASmallWindow) {
    for (const std::size_t count : {0u, 1u, 7u, 200u}) {
        for (const std::size_t jobs : {1u, 2u, 8u}) {
            for (const std::size_t window : {1u, 3u, 32u}) {
                TOrderedRecord record(window);
                RunOrderedJobs(count, jobs, window, record.Steps());
                EXPECT_EQ(record.delivered, TimesTen(count))
                    << count << " entries, " << jobs << " jobs, window " << window;
                std::vector<std::size_t> inOrder(count);
                for (std::size_t entry = 0; entry < count; ++entry) {
                    inOrder[entry] = entry;
                }
                EXPECT_EQ(record.prepared, inOrder);
            }
        }
    }
}

TEST(RunOrderedJobs, AFailureOrARefusalEndsTheRunInListOrder) {
    for (const std::size_t jobs : {1u, 4u}) {
        TOrderedRecord failed(8);
        failed.failing = 5;
        EXPECT_THROW(
            {
                try {
                    RunOrderedJobs(50, jobs, 8, failed.Steps());
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "entry 5 failed");
                    throw;
                }
            },
            std::runtime_error);
        // The entries before the failing one are delivered, none from it on.
        EXPECT_EQ(failed.delivered, TimesTen(5)) << jobs << " jobs";
        // Nothing is prepared more than a window ahead of what was delivered.
        EXPECT_LE(failed.prepared.size(), 5u + 8u);

        TOrderedRecord refused(8);
        refused.lastWanted = 9;
        RunOrderedJobs(50, jobs, 8, refused.Steps());
        EXPECT_EQ(refused.delivered, TimesTen(10)) << jobs << " jobs";
        EXPECT_LE(refused.prepared.size(), 10u + 8u);
    }
}

} // namespace
} // namespace quillmark
