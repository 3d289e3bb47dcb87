#include "core/run/LoadThread.h"

#include "core/coarse/CommentPass.h"
#include "core/run/ProgressView.h"
#include "core/run/RunSummary.h"

#include "platform/FileErrors.h"
#ifndef _WIN32
#include "platform/posix/PosixCalls.h"

#include <fcntl.h>
#endif
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace quillmark {
namespace {

// The settings of a run over root's Java files with author "a" and version "v".
TRunSettings RunOf(const std::string& root, std::size_t jobs = 1,
                   TCommentMode mode = TCommentMode::Default) {
    TRunSettings settings{.root = root, .mask = "*.java", .author = "a", .version = "v"};
    settings.mode = mode;
    settings.jobs = jobs;
    return settings;
}

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

const std::string kSource = "class A {\n}\n";

// Stands in for the progress dialog: records each report, and may act on one. When direct,
// the workers call it on their own threads, several at once.
class TRecordingView : public TProgressView {
public:
    std::vector<std::pair<int, int>> reports;
    std::function<void(int index)> onReport;
    bool direct = false;
    std::thread::id mainThread = std::this_thread::get_id();
    int reportsOnMainThread = 0;

    void SetProgress(std::int32_t index, std::int32_t count) override {
        {
            const std::lock_guard lock(mutex);
            reports.emplace_back(index, count);
            reportsOnMainThread += std::this_thread::get_id() == mainThread ? 1 : 0;
        }
        arrived.notify_all();
        if (onReport) {
            onReport(index);
        }
    }
    bool CalledFromWorkers() const override { return direct; }

    // The numbers reported, in rising order.
    std::vector<int> Indexes() {
        const std::lock_guard lock(mutex);
        std::vector<int> indexes;
        for (const auto& report : reports) {
            indexes.push_back(report.first);
        }
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    // Waits (on a worker) until file index has been reported; false after a long time, so that
    // a run that never gets there fails instead of hanging.
    bool WaitForReport(int index) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::any_of(reports.begin(), reports.end(),
                               [&](const auto& report) { return report.first == index; });
        });
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
};

std::vector<int> OneTo(int n) {
    std::vector<int> numbers;
    for (int i = 1; i <= n; ++i) {
        numbers.push_back(i);
    }
    return numbers;
}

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
        TLoadThread worker(RunOf(tree.Path()));
        EXPECT_TRUE(Run(worker));
        EXPECT_EQ(view.reports, expected) << n << " files";
        EXPECT_FALSE(worker.FatalException());
        EXPECT_EQ(worker.Rewritten(), static_cast<std::size_t>(n));
        EXPECT_EQ(worker.LeftUntouched(), 0u);
        for (int i = 1; i <= n; ++i) {
            EXPECT_NE(ReadFile(tree / test::NumberedFile(i)), kSource);
        }
    }
}

TEST_F(Worker, StopDuringTheListingTouchesNoFile) {
    MakeFiles(2);
    TLoadThread worker(RunOf(dir.Path()));
    worker.Terminate(); // seen only after the list is complete
    EXPECT_TRUE(Run(worker));
    EXPECT_EQ(worker.Files().Count(), 2u);
    EXPECT_TRUE(view.reports.empty());
    EXPECT_FALSE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
    EXPECT_EQ(worker.Rewritten(), 0u);
    EXPECT_EQ(worker.LeftUntouched(), 2u);
}

TEST_F(Worker, StopDuringAFileCompletesItAndTouchesNoLaterFile) {
    MakeFiles(4);
    TLoadThread worker(RunOf(dir.Path()));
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
    EXPECT_EQ(worker.Rewritten(), 2u);
    EXPECT_EQ(worker.LeftUntouched(), 2u);

    // A new run after a stopped one starts from a freshly built list.
    view.reports.clear();
    view.onReport = nullptr;
    TLoadThread again(RunOf(dir.Path()));
    EXPECT_TRUE(Run(again));
    EXPECT_EQ(view.reports.size(), 4u);
    EXPECT_TRUE(Rewritten(4));
}

TEST_F(Worker, FailureEndsTheRunAtTheFailingFileAndIsKept) {
    MakeFiles(3);
    ASSERT_EQ(::chmod(Name(2).c_str(), 0444), 0);
    TLoadThread worker(RunOf(dir.Path()));
    EXPECT_TRUE(Run(worker));
    EXPECT_TRUE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
    EXPECT_FALSE(Rewritten(3));
    EXPECT_EQ(view.reports.size(), 2u);
    ASSERT_TRUE(worker.FatalException());
    EXPECT_EQ(DescribeFailure(worker.FatalException()), "Cannot create file " + Name(2));
    EXPECT_EQ(worker.Rewritten(), 1u);
    EXPECT_EQ(worker.LeftUntouched(), 2u);
}

// Set to go on, the run sets a failing file aside with its failure and rewrites the rest; its
// summary counts the files changed and failed, and only the comments of the files written.
TEST_F(Worker, GoingOnAfterAFailureRewritesTheRest) {
    MakeFiles(3);
    ASSERT_EQ(::chmod(Name(2).c_str(), 0444), 0);
    TRunSettings settings = RunOf(dir.Path(), 1, TCommentMode::Precise);
    settings.lineEnds = TLineEndMode::Keep;
    settings.goOnAfterFailure = true;
    TLoadThread worker(settings);
    EXPECT_TRUE(Run(worker));
    EXPECT_FALSE(worker.FatalException());
    EXPECT_TRUE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
    EXPECT_TRUE(Rewritten(3));
    const auto failures = worker.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].entry, 1u);
    EXPECT_EQ(failures[0].name, Name(2));
    EXPECT_EQ(DescribeFailure(failures[0].failure), "Cannot create file " + Name(2));
    EXPECT_EQ(worker.Rewritten(), 2u);
    EXPECT_EQ(worker.Changed(), 2u);
    const TRunSummary summary = SummarizeBatchRun(worker, TCommentMode::Precise);
    EXPECT_EQ(summary.end, TRunEnd::Failed);
    EXPECT_EQ(summary.text, "2 files changed; 2 comments added; 1 file failed");
}

// A stop after a file failed keeps the failure: the summary counts it and the run fails.
TEST_F(Worker, AStopAfterAFailureStillFails) {
    MakeFiles(4);
    ASSERT_EQ(::chmod(Name(2).c_str(), 0444), 0);
    TRunSettings settings = RunOf(dir.Path());
    settings.goOnAfterFailure = true;
    TLoadThread worker(settings);
    view.onReport = [&](int index) {
        if (index == 3) {
            worker.Terminate();
        }
    };
    EXPECT_TRUE(Run(worker));
    EXPECT_FALSE(Rewritten(4));
    const TRunSummary summary = SummarizeBatchRun(worker, TCommentMode::Default);
    EXPECT_EQ(summary.end, TRunEnd::Failed);
    EXPECT_EQ(summary.text, "Stopped: 2 of 4 files rewritten; 1 file failed");
}

TEST_F(Worker, FailureOnTheMainThreadEndsTheRunLikeAFileFailure) {
    MakeFiles(2);
    view.onReport = [](int) { throw std::runtime_error("dialog gone"); };
    TLoadThread worker(RunOf(dir.Path()));
    EXPECT_TRUE(Run(worker));
    EXPECT_FALSE(Rewritten(1));
    EXPECT_EQ(DescribeFailure(worker.FatalException()), "dialog gone");
    EXPECT_EQ(worker.Rewritten(), 0u);
}

// Per-worker state is made for the workers that run, which are never more than the files: a
// number of jobs far beyond them costs nothing.
TEST_F(Worker, JobsBeyondTheFilesCostNoMoreThanTheFiles) {
    MakeFiles(2);
    TLoadThread worker(RunOf(dir.Path(), std::size_t{1} << 40, TCommentMode::Careful));
    EXPECT_TRUE(Run(worker));
    EXPECT_FALSE(worker.FatalException());
    EXPECT_EQ(worker.Rewritten(), 2u);
}

#ifndef _WIN32
// Makes the opening of the folder named path (as the walk opens it) fail with EACCES.
class TDeniedFolder : public TPosixCalls {
public:
    explicit TDeniedFolder(std::string path) : FPath(std::move(path)) {}
    int Openat(int folder, const char* path, int flags, mode_t mode) override {
        if (path == FPath && (flags & O_DIRECTORY) != 0) {
            errno = EACCES;
            return -1;
        }
        return TPosixCalls::Openat(folder, path, flags, mode);
    }

private:
    const std::string FPath;
};

// A folder that cannot be read is kept with its reason, the rest of the tree is rewritten,
// and the summary, which the window shows, counts it; the root the same.
TEST_F(Worker, FoldersThatCannotBeReadAreKeptAndCounted) {
    MakeFiles(1);
    std::filesystem::create_directory(dir / "locked");
    WriteFile(dir / "locked/L.java", kSource);
    const struct {
        std::string denied; // as the walk opens it
        std::string path;   // as it is kept
        std::size_t rewritten;
        TRunEnd end;
        std::string text;
    } cases[] = {
        {"locked", dir / "locked", 1, TRunEnd::Done,
         "1 file rewritten; 1 folder could not be read"},
        {dir.Path(), dir.Path(), 0, TRunEnd::Empty,
         "No files to process; 1 folder could not be read"},
    };
    for (const auto& c : cases) {
        TDeniedFolder denied(c.denied);
        const TScopedPosixCalls calls(denied);
        TLoadThread worker(RunOf(dir.Path()));
        Run(worker);
        ASSERT_EQ(worker.FoldersNotRead().size(), 1u) << c.denied;
        EXPECT_EQ(worker.FoldersNotRead()[0].path, c.path);
        EXPECT_EQ(worker.FoldersNotRead()[0].systemError, EACCES);
        EXPECT_EQ(worker.Rewritten(), c.rewritten);
        const TRunSummary summary = SummarizeRun(worker, TCommentMode::Default);
        EXPECT_EQ(summary.end, c.end);
        EXPECT_EQ(summary.text, c.text);
        EXPECT_EQ(summary.foldersNotRead, 1u);
    }
    EXPECT_EQ(ReadFile(dir / "locked/L.java"), kSource);
}
#endif

TEST_F(Worker, JobsBelowOneAreRefused) {
    EXPECT_THROW(TLoadThread(RunOf(dir.Path(), 0)), std::invalid_argument);
}

// Runs with several workers over a larger list. The list gives the files in its own order, so
// a report's number is mapped to its file through the worker's list.
class Jobs : public Worker {
protected:
    static constexpr int kFiles = 20;

    void SetUp() override {
        Worker::SetUp();
        view.direct = true;
        MakeFiles(kFiles);
    }
    // Lays the files down afresh and gives a worker over them with that many jobs.
    std::unique_ptr<TLoadThread> NewRun(int jobs) {
        MakeFiles(kFiles);
        view.reports.clear();
        return std::make_unique<TLoadThread>(RunOf(dir.Path(), static_cast<std::size_t>(jobs)));
    }
    static std::string RewrittenOnce() {
        TStringList lines;
        lines.SetText(kSource);
        InsertDocComments(lines, "a", "v");
        return std::string(lines.Text());
    }
    std::string File(const TLoadThread& worker, int index) const {
        return std::string(worker.Files().Strings(static_cast<std::size_t>(index - 1)));
    }
    // The numbers of the files that were rewritten, checking that each was rewritten once and
    // the others not at all.
    std::vector<int> RewrittenFiles(const TLoadThread& worker) const {
        std::vector<int> rewritten;
        for (int i = 1; i <= kFiles; ++i) {
            const std::string name = File(worker, i);
            if (!std::filesystem::exists(name)) {
                continue;
            }
            const std::string bytes = ReadFile(name);
            if (bytes != kSource) {
                EXPECT_EQ(bytes, RewrittenOnce()) << name;
                rewritten.push_back(i);
            }
        }
        return rewritten;
    }
    // What every run ends with: the files reported are the first m of the list (they are
    // claimed in list order), the counts are exact, and the files not reported are untouched.
    void ExpectExactCounts(const TLoadThread& worker, const std::vector<int>& failed) {
        const std::vector<int> reported = view.Indexes();
        EXPECT_EQ(reported, OneTo(static_cast<int>(reported.size())));
        std::vector<int> expected;
        std::set_difference(reported.begin(), reported.end(), failed.begin(), failed.end(),
                            std::back_inserter(expected));
        EXPECT_EQ(RewrittenFiles(worker), expected);
        EXPECT_EQ(worker.Rewritten(), expected.size());
        EXPECT_EQ(worker.LeftUntouched(), kFiles - expected.size());
    }
};

TEST_F(Jobs, EveryFileIsRewrittenOnceAndReportedOnce) {
    for (const bool direct : {true, false}) {
        for (const int jobs : {1, 2, 4, 7}) {
            SCOPED_TRACE(testing::Message() << jobs << " jobs, direct reports " << direct);
            TTempDir tree;
            for (int i = 1; i <= kFiles; ++i) {
                WriteFile(tree / test::NumberedFile(i), kSource);
            }
            view.direct = direct;
            view.reports.clear();
            view.reportsOnMainThread = 0;
            TLoadThread worker(RunOf(tree.Path(), jobs));
            view.onReport = [&](int index) { EXPECT_EQ(ReadFile(File(worker, index)), kSource); };
            EXPECT_TRUE(Run(worker));
            EXPECT_FALSE(worker.FatalException());
            EXPECT_EQ(view.Indexes(), OneTo(kFiles));
            for (const auto& report : view.reports) {
                EXPECT_EQ(report.second, kFiles);
            }
            // A direct view is never called on the main thread; the other one only there.
            EXPECT_EQ(view.reportsOnMainThread, direct ? 0 : kFiles);
            for (int i = 1; i <= kFiles; ++i) {
                EXPECT_EQ(ReadFile(tree / test::NumberedFile(i)), RewrittenOnce());
            }
            EXPECT_EQ(worker.Rewritten(), static_cast<std::size_t>(kFiles));
            EXPECT_EQ(worker.LeftUntouched(), 0u);
        }
    }
}

TEST_F(Jobs, WorkersRewriteFilesAtTheSameTime) {
    TLoadThread worker(RunOf(dir.Path(), 2));
    // Files 1 and 2 each wait for the other's report: only two workers get past that.
    view.onReport = [&](int index) {
        if (index <= 2) {
            EXPECT_TRUE(view.WaitForReport(3 - index)) << "file " << index << " waited alone";
        }
    };
    EXPECT_TRUE(Run(worker));
    EXPECT_FALSE(worker.FatalException());
    ExpectExactCounts(worker, {});
}

TEST_F(Jobs, StopIsReadBeforeEachClaim) {
    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        const std::unique_ptr<TLoadThread> run = NewRun(jobs);
        TLoadThread& worker = *run;
        view.onReport = [&](int index) {
            if (index == 5) {
                worker.Terminate();
            }
        };
        EXPECT_TRUE(Run(worker));
        EXPECT_FALSE(worker.FatalException());
        ExpectExactCounts(worker, {});
        // Past the stop, each other worker makes at most the claim it had already tested for.
        const std::size_t reported = view.reports.size();
        EXPECT_GE(reported, 5u);
        EXPECT_LE(reported, static_cast<std::size_t>(4 + jobs));
    }
}

TEST_F(Jobs, AFailureEndsTheClaimsAndTheFilesInWorkComplete) {
    for (const int jobs : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        const std::unique_ptr<TLoadThread> run = NewRun(jobs);
        TLoadThread& worker = *run;
        std::string failing;
        // File 6 goes away after its report, so that its rewrite fails. The files claimed
        // after it hold their workers until well after that failure.
        view.onReport = [&](int index) {
            if (index == 6) {
                failing = File(worker, 6);
                std::filesystem::remove(failing);
            } else if (index > 6) {
                EXPECT_TRUE(view.WaitForReport(6));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        };
        EXPECT_TRUE(Run(worker));
        EXPECT_EQ(DescribeFailure(worker.FatalException()), "Cannot open file " + failing);
        ExpectExactCounts(worker, {6});
        // Past the failure, each other worker completes the file it holds and claims no more.
        const std::size_t reported = view.reports.size();
        EXPECT_GE(reported, 6u);
        EXPECT_LE(reported, static_cast<std::size_t>(5 + jobs));
    }
}

TEST_F(Jobs, OfTwoFailuresTheFirstInListOrderIsKept) {
    for (const int jobs : {2, 4}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        const std::unique_ptr<TLoadThread> run = NewRun(jobs);
        TLoadThread& worker = *run;
        // File 3, claimed earlier, fails once file 5 is in work and failing too; which of the two
        // is kept does not depend on which fails first in time (RunJobs's own test holds that).
        view.onReport = [&](int index) {
            if (index == 3) {
                EXPECT_TRUE(view.WaitForReport(5));
                throw std::runtime_error("file 3 failed");
            }
            if (index == 5) {
                throw std::runtime_error("file 5 failed");
            }
        };
        EXPECT_TRUE(Run(worker));
        EXPECT_EQ(DescribeFailure(worker.FatalException()), "file 3 failed");
        ExpectExactCounts(worker, {3, 5});
    }
}

TEST_F(Jobs, CarefulModeCountsAreSummedOverTheWorkers) {
    const std::string documented = "/** A. */\nclass A {\n}\n";
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        for (int i = 1; i <= kFiles; ++i) {
            WriteFile(Name(i), documented);
        }
        TLoadThread worker(RunOf(dir.Path(), jobs, TCommentMode::Careful));
        EXPECT_TRUE(Run(worker));
        EXPECT_FALSE(worker.FatalException());
        EXPECT_EQ(worker.LeftOut(), (TLeftOutCounts{0, kFiles}));
    }
}

// Files that are not text are left as they are and named in list order, whichever worker
// took them, and the summary counts them apart from the files rewritten.
TEST_F(Jobs, FilesThatAreNotTextAreSkippedNamedAndCounted) {
    const std::string binary = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        for (int i = 1; i <= kFiles; ++i) {
            WriteFile(Name(i), i == 2 || i == 5 ? binary : kSource);
        }
        TLoadThread worker(RunOf(dir.Path(), jobs));
        EXPECT_TRUE(Run(worker));
        EXPECT_FALSE(worker.FatalException());
        EXPECT_EQ(worker.NotText(), (std::vector<std::string>{Name(2), Name(5)}));
        EXPECT_EQ(worker.Rewritten(), static_cast<std::size_t>(kFiles - 2));
        // A stop counts these with the saves that completed: a file left alone as not text is
        // not one of them, as it is not among the files rewritten.
        EXPECT_EQ(worker.DoneWithoutSave(), 0u);
        EXPECT_EQ(ReadFile(Name(2)), binary);
        EXPECT_EQ(ReadFile(Name(5)), binary);
        const TRunSummary summary = SummarizeRun(worker, TCommentMode::Default);
        EXPECT_EQ(summary.end, TRunEnd::Done);
        EXPECT_EQ(summary.text, "18 files rewritten; 2 files skipped: not text");
    }
    EXPECT_EQ(NotTextSkippedText(1), "1 file skipped: not text");
}

#ifndef _WIN32
// A save that cannot put the old text back leaves a file damaged: the summary counts it as
// such, never among the files left untouched.
TEST_F(Worker, DamagedFileIsCountedAsDamaged) {
    // Every write at the start of a file fails, the putting back too; only the in-place write
    // writes at offsets.
    class TFailingHead : public TPosixCalls {
    public:
        ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
            if (offset == 0) {
                errno = EIO;
                return -1;
            }
            return TPosixCalls::Pwrite(fd, buffer, size, offset);
        }
    };
    MakeFiles(3);
    // A second name outside the tree: the file is written in place.
    TTempDir outside;
    ASSERT_EQ(::link(Name(2).c_str(), (outside / "Other.java").c_str()), 0);
    TFailingHead failing;
    TScopedPosixCalls calls(failing);
    TLoadThread worker(RunOf(dir.Path()));
    EXPECT_TRUE(Run(worker));
    ASSERT_TRUE(worker.FatalException());
    EXPECT_TRUE(DescribeFailure(worker.FatalException()).starts_with("File damaged: " + Name(2)));
    EXPECT_EQ(worker.Damaged(), 1u);
    EXPECT_EQ(SummarizeRun(worker, TCommentMode::Default).text,
              "1 file rewritten; 1 file damaged; 1 file left untouched");
}

// Holds the save of a file until the worker has been asked to stop (through the POSIX calls of
// the file streams).
class THeldSave : public TPosixCalls {
public:
    const TThread* worker = nullptr;
    int Renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                  unsigned flags) override {
        while (!worker->Terminated()) {
            std::this_thread::yield();
        }
        return TPosixCalls::Renameat2(fromFolder, from, toFolder, to, flags);
    }
};

TEST_F(Worker, DestroyingARunningWorkerStopsAfterTheFileInWork) {
    MakeFiles(3);
    THeldSave held;
    TScopedPosixCalls calls(held);
    {
        TLoadThread worker(RunOf(dir.Path()));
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
