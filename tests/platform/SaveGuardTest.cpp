#include "platform/SaveGuard.h"
#include "platform/FileStreams.h"
#include "platform/posix/PosixCalls.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillmark {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

// A slow disk: each write takes a while, so a save is in work for long enough to be caught.
class TSlowDisk : public TPosixCalls {
public:
    std::atomic<bool> writing{false};
    ssize_t Write(int fd, const void* buffer, size_t size) override {
        writing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return TPosixCalls::Write(fd, buffer, std::min<size_t>(size, 4));
    }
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
        TSlowDisk disk;
        TScopedPosixCalls scope(disk);
        std::thread saving([&] { WriteFileBytes(first, content); });
        while (!disk.writing) {
            std::this_thread::yield();
        }
        HoldSaves();
        if (ReadFile(first) != content) {
            ::_exit(1);
        }
        std::thread late([&] { WriteFileBytes(second, content); });
        late.detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        saving.join();
        ::_exit(ReadFile(second) == "old\r\n" ? 0 : 2);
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
