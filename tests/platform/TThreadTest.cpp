#include "platform/TThread.h"
#include "platform/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace quillmark {
namespace {

// A thread whose body is given by the test; it can reach Synchronize from the body.
class TTestThread : public TThread {
public:
    std::function<void(TTestThread&)> body;
    using TThread::Synchronize;
    ~TTestThread() override { TerminateAndWait(); }

protected:
    void Execute() override {
        if (body) {
            body(*this);
        }
    }
};

class ThreadBase : public ::testing::Test {
protected:
    TCallChannel channel; // owned by the test's thread, which plays the main thread
    TScopedMainCallChannel scope{channel};
};

TEST_F(ThreadBase, CreatedSuspendedRunsOnlyOnceStarted) {
    std::atomic<bool> ran{false};
    TTestThread thread;
    thread.body = [&](TTestThread&) { ran = true; };
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(thread.Finished());
}

// Threads started together each run their body. A start whose wake-up goes missing leaves its
// thread waiting for good, so the wait below never ends and the test's timeout fails it.
TEST_F(ThreadBase, ThreadsStartedTogetherEachRun) {
    std::atomic<int> ran{0};
    constexpr int kRounds = 500;
    constexpr int kThreads = 4;
    for (int round = 0; round < kRounds; ++round) {
        TTestThread threads[kThreads];
        for (TTestThread& thread : threads) {
            thread.body = [&](TTestThread&) { ++ran; };
            thread.Start();
        }
        for (TTestThread& thread : threads) {
            thread.WaitFor();
        }
    }
    EXPECT_EQ(ran, kRounds * kThreads);
}

// A plain join here would deadlock: the body's call and the termination handler both need the
// main thread, which is inside the wait.
TEST_F(ThreadBase, WaitOnTheMainThreadServesTheThreadsCalls) {
    const auto mainId = std::this_thread::get_id();
    std::vector<std::string> events;
    TTestThread thread;
    thread.body = [&](TTestThread& self) {
        for (int i = 1; i <= 3; ++i) {
            self.Synchronize([&, i] {
                EXPECT_EQ(std::this_thread::get_id(), mainId);
                events.push_back("call " + std::to_string(i));
            });
        }
    };
    thread.SetOnTerminate([&](TThread& sender) {
        EXPECT_EQ(std::this_thread::get_id(), mainId);
        EXPECT_EQ(&sender, &thread);
        EXPECT_TRUE(sender.Finished());
        events.push_back("terminated");
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(events, (std::vector<std::string>{"call 1", "call 2", "call 3", "terminated"}));
}

TEST_F(ThreadBase, ExceptionOnTheMainThreadIsRaisedAgainInTheThread) {
    std::string seen;
    TTestThread thread;
    thread.body = [&](TTestThread& self) {
        try {
            self.Synchronize([] { throw std::runtime_error("from main"); });
        } catch (const std::runtime_error& error) {
            seen = error.what();
        }
    };
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(seen, "from main");
    EXPECT_FALSE(thread.FatalException());
}

TEST_F(ThreadBase, ExceptionEndsOnlyTheThreadAndIsKept) {
    bool handlerRan = false;
    TTestThread thread;
    thread.body = [](TTestThread&) { throw std::runtime_error("Cannot open file /x/A.java"); };
    thread.SetOnTerminate([&](TThread&) { handlerRan = true; });
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(handlerRan);
    ASSERT_TRUE(thread.FatalException());
    try {
        std::rethrow_exception(thread.FatalException());
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot open file /x/A.java");
    }
}

TEST_F(ThreadBase, TerminateOnlySetsTheStopRequest) {
    std::atomic<bool> release{false};
    std::atomic<int> rounds{0};
    TTestThread thread;
    thread.body = [&](TTestThread& self) {
        while (!release) {
            std::this_thread::yield();
        }
        while (!self.Terminated()) {
            ++rounds;
            std::this_thread::yield();
        }
    };
    thread.Start();
    thread.Terminate();
    EXPECT_TRUE(thread.Terminated());
    EXPECT_FALSE(thread.Finished()); // the body is still held
    release = true;
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
}

TEST_F(ThreadBase, DestructorStopsAndWaitsForAnUnfinishedThread) {
    std::atomic<bool> stopped{false};
    {
        TTestThread thread;
        thread.body = [&](TTestThread& self) {
            while (!self.Terminated()) {
                std::this_thread::yield();
            }
            self.Synchronize([&] { stopped = true; });
        };
        thread.Start();
    }
    EXPECT_TRUE(stopped);
}

TEST_F(ThreadBase, FreeOnTerminateDeletesTheObject) {
    static std::atomic<bool> destroyed;
    destroyed = false;
    struct TSelfFreeing : TTestThread {
        ~TSelfFreeing() override { destroyed = true; }
    };
    auto* thread = new TSelfFreeing;
    thread->SetFreeOnTerminate(true);
    thread->Start();
    // Nothing notifies the channel once the object is gone, so this polls, for a generous
    // while: a thread that never frees itself fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!destroyed && std::chrono::steady_clock::now() < deadline) {
        channel.ServePending();
        std::this_thread::yield();
    }
    ASSERT_TRUE(destroyed) << "the thread did not free itself";
}

// A dispatcher that is woken for each call; here the test's event loop is ServePending.
class TCountingDispatcher : public TMainThreadDispatcher {
public:
    std::atomic<int> wakes{0};
    void Wake() override { ++wakes; }
};

TEST(CallChannel, WakesTheDispatcherForEachCallAndRunsDirectlyOnItsOwnThread) {
    TCountingDispatcher dispatcher;
    TCallChannel channel(&dispatcher);
    int direct = 0;
    channel.Call([&] { ++direct; });
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(dispatcher.wakes, 0);

    std::atomic<int> served{0};
    std::thread worker([&] {
        channel.Call([&] { ++served; });
        channel.Call([&] { ++served; });
    });
    while (served < 2) {
        channel.ServePending();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(dispatcher.wakes, 2);
}

} // namespace
} // namespace quillmark
