#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/PosixCalls.h"

#include "support/SaveChecks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quillmark {
namespace {

using test::ExpectSaveFails;
using test::kNew;
using test::kOld;
using test::ListFolder;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// A disk that is full: every write fails once the given number of bytes has been written.
class TFullDisk : public TPosixCalls {
public:
    explicit TFullDisk(std::size_t room) : room_(room) {}
    ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t now = std::min(size, room_);
        room_ -= now;
        return TPosixCalls::Pwrite(fd, buffer, now, offset);
    }

private:
    std::size_t room_;
};

// A folder that refuses new files, as one without write permission does.
class TClosedFolder : public TPosixCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_CREAT) != 0) {
            errno = EACCES;
            return -1;
        }
        return TPosixCalls::Open(path, flags, mode);
    }
};

class TFailingRename : public TPosixCalls {
public:
    int Rename(const char*, const char*) override {
        errno = EBUSY;
        return -1;
    }
};

TEST(FileStreams, ReadOfAMissingFileFailsWithItsName) {
    TTempDir dir;
    const std::string name = dir / "Gone.java";
    try {
        ReadFileBytes(name);
        ADD_FAILURE() << "read succeeded";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + name);
    }
    EXPECT_EQ(ListFolder(dir.Path()), "");
}

TEST(FileStreams, ReadGivesEveryByte) {
    TTempDir dir;
    const std::string bytes("a\0b\r\xFF\n", 6);
    WriteFile(dir / "A.java", bytes);
    EXPECT_EQ(ReadFileBytes(dir / "A.java"), bytes);
}

TEST(FileStreams, SaveReplacesContentKeepingPermissions) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_EQ(StatOf(name).st_mode & 07777, 0640u);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");

    WriteFileBytes(name, "");
    EXPECT_EQ(ReadFile(name), "");
}

TEST(FileStreams, SaveCreatesAFileThatVanished) {
    TTempDir dir;
    WriteFileBytes(dir / "New.java", kNew);
    EXPECT_EQ(ReadFile(dir / "New.java"), kNew);
}

TEST(FileStreams, ReadOnlyFileIsRefusedAndKept) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    ExpectSaveFails<EFCreateError>(name, "Cannot create file " + name);
    EXPECT_EQ(ReadFile(name), kOld);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

TEST(FileStreams, FullDiskFailsAndKeepsTheOldContent) {
    // Room for none of the new bytes, and room for part of them.
    for (std::size_t room : {std::size_t{0}, kOld.size() + 3}) {
        TTempDir dir;
        const std::string name = dir / "A.java";
        WriteFile(name, kOld);
        TFullDisk disk(room);
        TScopedPosixCalls scope(disk);
        ExpectSaveFails<EWriteError>(name, "Stream write error");
        EXPECT_EQ(ReadFile(name), kOld) << "room " << room;
        EXPECT_EQ(ListFolder(dir.Path()), "A.java") << "room " << room;
    }
}

TEST(FileStreams, FullDiskWithRoomForTheGrowthOnlyWritesInPlace) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    // Too little room for a whole new copy, enough for the growth and the overwrite.
    TFullDisk disk(kNew.size() - 1 + kNew.size());
    TScopedPosixCalls scope(disk);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

TEST(FileStreams, SizeLimitedFileFailsForRealAndKeepsTheOldContent) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit makes every write past its size fail with EFBIG, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kOld.size() + 4, kOld.size() + 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileBytes(name, kNew);
        } catch (const EWriteError&) {
            ::_exit(0);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded, 2: another error";
    EXPECT_EQ(ReadFile(name), kOld);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

TEST(FileStreams, LinkIsRewrittenAtItsTarget) {
    TTempDir dir;
    WriteFile(dir / "Real.java", kOld);
    ASSERT_EQ(::symlink("Real.java", (dir / "Link.java").c_str()), 0);
    WriteFileBytes(dir / "Link.java", kNew);
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "Link.java").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(ReadFile(dir / "Real.java"), kNew);
    EXPECT_EQ(ListFolder(dir.Path()), "Link.java Real.java");

    // Through a link to its folder: the file is replaced beside itself, the link stays.
    ASSERT_EQ(::symlink(".", (dir / "here").c_str()), 0);
    WriteFileBytes(dir / "here/Real.java", kOld);
    EXPECT_EQ(ReadFile(dir / "Real.java"), kOld);
    EXPECT_EQ(ListFolder(dir.Path()), "Link.java Real.java here");
}

TEST(FileStreams, HardLinkedFileKeepsItsIdentity) {
    TTempDir dir;
    WriteFile(dir / "A.java", kOld);
    ASSERT_EQ(::link((dir / "A.java").c_str(), (dir / "B.java").c_str()), 0);
    const ino_t inode = StatOf(dir / "A.java").st_ino;
    WriteFileBytes(dir / "A.java", kNew);
    EXPECT_EQ(ReadFile(dir / "B.java"), kNew);
    EXPECT_EQ(StatOf(dir / "A.java").st_ino, inode);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java B.java");
}

TEST(FileStreams, FolderThatRefusesNewFilesIsWrittenInPlace) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kNew + kNew); // longer than the new content: the file is cut to size
    TClosedFolder folder;
    TScopedPosixCalls scope(folder);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
}

TEST(FileStreams, FailedRenameFallsBackAndLeavesNoTemporary) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    TFailingRename rename;
    TScopedPosixCalls scope(rename);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

} // namespace
} // namespace quillmark
