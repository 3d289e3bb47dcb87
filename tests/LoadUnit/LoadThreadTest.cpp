#include "LoadUnit.h"

#include "platform/FileErrors.h"
#ifndef _WIN32
#include "platform/PosixCalls.h"
#endif
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace quillmark {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

const std::string kSource = "class A {\n}\n";

// Stands in for the progress dialog: records each report, and may act on one.
class TRecordingView : public TProgressView {
public:
    std::vector<std::pair<int, int>> reports;
    std::function<void(int index)> onReport;
    void SetProgress(std::int32_t index, std::int32_t count) override {
        reports.emplace_back(index, count);
        if (onReport) {
            onReport(index);
        }
    }
};

class Worker : public ::testing::Test {
protected:
    void SetUp() override { SetWaitForm(&view); }
    void TearDown() override { SetWaitForm(nullptr); }

    // Files F1.java .. Fn.java, which the list gives in that order for n < 10.
    void MakeFiles(int n) {
        for (int i = 1; i <= n; ++i) {
            WriteFile(Name(i), kSource);
        }
    }
    std::string Name(int i) const { return dir / test::NumberedFile(i); }
    bool Rewritten(int i) const { return ReadFile(Name(i)) != kSource; }

    // Runs a worker to its end the way the dialog does, and tells whether the termination
    // handler ran on this thread.
    bool Run(TLoadThread& worker) {
        bool terminated = false;
        worker.SetOnTerminate([&](TThread&) { terminated = true; });
        worker.Start();
        worker.WaitFor();
        return terminated;
    }

    TTempDir dir;
    TCallChannel channel;
    TScopedMainCallChannel scope{channel};
    TRecordingView view;
};

TEST_F(Worker, ReportsEachFileBeforeRewritingIt) {
    for (int n : {0, 1, 3}) {
        TTempDir tree;
        for (int i = 1; i <= n; ++i) {
            WriteFile(tree / test::NumberedFile(i), kSource);
        }
        view.reports.clear();
        std::vector<std::pair<int, int>> expected;
        view.onReport = [&](int index) {
            // The report comes before the rewrite of its file.
            EXPECT_EQ(ReadFile(tree / test::NumberedFile(index)), kSource);
        };
        for (int i = 1; i <= n; ++i) {
            expected.emplace_back(i, n);
        }
        TLoadThread worker(tree.Path(), "*.java", "Ann", "1");
        EXPECT_TRUE(Run(worker));
        EXPECT_EQ(view.reports, expected) << n << " files";
        EXPECT_FALSE(worker.FatalException());
        for (int i = 1; i <= n; ++i) {
            EXPECT_NE(ReadFile(tree / test::NumberedFile(i)), kSource);
        }
    }
}

TEST_F(Worker, StopDuringTheListingTouchesNoFile) {
    MakeFiles(2);
    TLoadThread worker(dir.Path(), "*.java", "a", "v");
    worker.Terminate(); // seen only after the list is complete
    EXPECT_TRUE(Run(worker));
    EXPECT_EQ(worker.Files().Count(), 2u);
    EXPECT_TRUE(view.reports.empty());
    EXPECT_FALSE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
}

TEST_F(Worker, StopDuringAFileCompletesItAndTouchesNoLaterFile) {
    MakeFiles(4);
    TLoadThread worker(dir.Path(), "*.java", "a", "v");
    view.onReport = [&](int index) {
        if (index == 2) {
            worker.Terminate();
        }
    };
    EXPECT_TRUE(Run(worker));
    EXPECT_EQ(view.reports.size(), 2u);
    EXPECT_TRUE(Rewritten(1));
    EXPECT_TRUE(Rewritten(2));
    EXPECT_FALSE(Rewritten(3));
    EXPECT_FALSE(Rewritten(4));

    // A new run after a stopped one starts from a freshly built list.
    view.reports.clear();
    view.onReport = nullptr;
    TLoadThread again(dir.Path(), "*.java", "a", "v");
    EXPECT_TRUE(Run(again));
    EXPECT_EQ(view.reports.size(), 4u);
    EXPECT_TRUE(Rewritten(4));
}

TEST_F(Worker, FailureEndsTheRunAtTheFailingFileAndIsKept) {
    MakeFiles(3);
    ASSERT_EQ(::chmod(Name(2).c_str(), 0444), 0);
    TLoadThread worker(dir.Path(), "*.java", "a", "v");
    EXPECT_TRUE(Run(worker));
    EXPECT_TRUE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
    EXPECT_FALSE(Rewritten(3));
    EXPECT_EQ(view.reports.size(), 2u);
    ASSERT_TRUE(worker.FatalException());
    EXPECT_EQ(DescribeFailure(worker.FatalException()), "Cannot create file " + Name(2));
}

TEST_F(Worker, FailureOnTheMainThreadEndsTheRunLikeAFileFailure) {
    MakeFiles(2);
    view.onReport = [](int) { throw std::runtime_error("dialog gone"); };
    TLoadThread worker(dir.Path(), "*.java", "a", "v");
    EXPECT_TRUE(Run(worker));
    EXPECT_FALSE(Rewritten(1));
    EXPECT_EQ(DescribeFailure(worker.FatalException()), "dialog gone");
}

#ifndef _WIN32
// Holds the save of a file until the worker has been asked to stop (through the POSIX calls of
// the file streams).
class THeldSave : public TPosixCalls {
public:
    const TThread* worker = nullptr;
    int Renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        while (!worker->Terminated()) {
            std::this_thread::yield();
        }
        return TPosixCalls::Renameat(fromFolder, from, toFolder, to);
    }
};

TEST_F(Worker, DestroyingARunningWorkerStopsAfterTheFileInWork) {
    MakeFiles(3);
    THeldSave held;
    TScopedPosixCalls calls(held);
    {
        TLoadThread worker(dir.Path(), "*.java", "a", "v");
        held.worker = &worker;
        worker.Start();
        channel.ServeUntil([&] { return !view.reports.empty(); });
        // The owner goes away while file 1 is in work: the destructor asks the worker to stop
        // and waits, serving its calls meanwhile.
    }
    EXPECT_EQ(view.reports.size(), 1u);
    EXPECT_TRUE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
    EXPECT_FALSE(Rewritten(3));
}
#endif

} // namespace
} // namespace quillmark
