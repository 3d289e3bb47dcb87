#include "platform/SaveGuard.h"
#include "platform/FileStreams.h"
#include "platform/posix/PosixCalls.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmark {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

// The steps of the test's threads, each a flag set once under one mutex and awaited by the
// others.
struct THandOffs {
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;   // the first save has begun to write
    bool holdWaits = false; // HoldSaves waits for the save in work
    bool lateWaits = false; // the late save waits for the hold
    bool lateSaved = false; // the late save has ended (a broken hold)

    void Set(bool THandOffs::*step) {
        {
            const std::lock_guard lock(mutex);
            this->*step = true;
        }
        changed.notify_all();
    }
    template <typename TDone> void Await(TDone done) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return done(*this); });
    }
};

THandOffs* handOffs = nullptr;

void OnGuardWait(TSaveGuardWait who) noexcept {
    handOffs->Set(who == TSaveGuardWait::HoldWaitsForSave ? &THandOffs::holdWaits
                                                          : &THandOffs::lateWaits);
}

// A disk whose first write waits until HoldSaves waits for the save, so that the save is in
// work when the hold comes. Each write takes at most 4 bytes: a save cut short would show.
class TDiskHeldAtFirstWrite : public TPosixCalls {
public:
    ssize_t Write(int fd, const void* buffer, size_t size) override {
        if (!FStarted.exchange(true)) {
            handOffs->Set(&THandOffs::writing);
            handOffs->Await([](const THandOffs& steps) { return steps.holdWaits; });
        }
        return TPosixCalls::Write(fd, buffer, std::min<size_t>(size, 4));
    }

private:
    std::atomic<bool> FStarted{false};
};

// Holding saves is for good, so it is tried in a child process; the child's exit code tells
// what it saw: 0 as expected, 1 a save torn or finished too late, 2 a save begun after the hold.
TEST(SaveGuard, HoldWaitsForTheSaveInWorkAndKeepsTheNextFromStarting) {
    TTempDir dir;
    const std::string first = dir / "A.java";
    const std::string second = dir / "B.java";
    const std::string content = "class A {\r\n}\r\n";
    WriteFile(first, "old\r\n");
    WriteFile(second, "old\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        THandOffs steps;
        handOffs = &steps;
        SetSaveGuardWaitHook(OnGuardWait);
        TDiskHeldAtFirstWrite disk;
        TScopedPosixCalls scope(disk);
        std::thread saving([&] { WriteFileBytes(first, content); });
        steps.Await([](const THandOffs& s) { return s.writing; });
        HoldSaves();
        if (ReadFile(first) != content) {
            ::_exit(1);
        }
        std::thread late([&] {
            WriteFileBytes(second, content);
            steps.Set(&THandOffs::lateSaved);
        });
        late.detach();
        steps.Await([](const THandOffs& s) { return s.lateWaits || s.lateSaved; });
        saving.join();
        ::_exit(!steps.lateSaved && ReadFile(second) == "old\r\n" ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(first), content);
    EXPECT_EQ(ReadFile(second), "old\r\n");
    EXPECT_EQ(test::ListFolder(dir.Path()), "A.java B.java");
}

} // namespace
} // namespace quillmark
