#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveMoments.h"
#include "platform/posix/PosixCalls.h"

#include "support/CaseName.h"
#include "support/SaveChecks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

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

// A disk that is full: every write fails once the given number of bytes has been written
// (the bytes of a file removed again are not given back).
class TFullDisk : public TPosixCalls {
public:
    explicit TFullDisk(std::size_t room) : room_(room) {}
    ssize_t Write(int fd, const void* buffer, size_t size) override {
        return Take(size, [&](size_t now) { return TPosixCalls::Write(fd, buffer, now); });
    }
    ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        return Take(size, [&](size_t now) { return TPosixCalls::Pwrite(fd, buffer, now, offset); });
    }

private:
    template <typename TWrite> ssize_t Take(size_t size, TWrite write) {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t now = std::min(size, room_);
        room_ -= now;
        return write(now);
    }

    std::size_t room_;
};

class TFailingRename : public TPosixCalls {
public:
    int Renameat(int, const char*, int, const char*) override {
        errno = EBUSY;
        return -1;
    }
    int Renameat2(int, const char*, int, const char*, unsigned) override {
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
        EXPECT_EQ(FailureReason(std::current_exception()), "No such file or directory");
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
    try {
        WriteFileBytes(name, kNew);
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.SystemError(), EACCES); // the reason told with it
    }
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

// The calls a save makes that a fault can hit.
enum class TCall {
    Write,         // a write at the file position: the temporary file, the backup
    Append,        // a write at the file's end: the growth of a file written in place
    Pwrite,        // a write at an offset: the head in place and the putting back
    PwriteAtStart, // the same at offset 0 only: the head of the file
    Create,        // a new file in the folder, named or not
    Rename,
    Unlink,
};

struct TFault {
    TCall call;
    int error;
    bool once; // only the first such call fails; otherwise every one does
};

// Makes the chosen calls fail with the chosen errno.
class TFaults : public TPosixCalls {
public:
    explicit TFaults(std::vector<TFault> faults) : faults_(std::move(faults)) {}
    ssize_t Write(int fd, const void* buffer, size_t size) override {
        const bool appends = (::fcntl(fd, F_GETFL) & O_APPEND) != 0;
        return Hit(TCall::Write) || (appends && Hit(TCall::Append))
                   ? -1
                   : TPosixCalls::Write(fd, buffer, size);
    }
    ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        return Hit(TCall::Pwrite) || (offset == 0 && Hit(TCall::PwriteAtStart))
                   ? -1
                   : TPosixCalls::Pwrite(fd, buffer, size, offset);
    }
    int Openat(int folder, const char* path, int flags, mode_t mode) override {
        const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
        return creates && Hit(TCall::Create) ? -1 : TPosixCalls::Openat(folder, path, flags, mode);
    }
    int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) override {
        return Hit(TCall::Create) ? -1 : TPosixCalls::Linkat(fromFolder, from, toFolder, to, flags);
    }
    int Renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        return Hit(TCall::Rename) ? -1 : TPosixCalls::Renameat(fromFolder, from, toFolder, to);
    }
    int Renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                  unsigned flags) override {
        return Hit(TCall::Rename) ? -1
                                  : TPosixCalls::Renameat2(fromFolder, from, toFolder, to, flags);
    }
    int Unlinkat(int folder, const char* path, int flags) override {
        return Hit(TCall::Unlink) ? -1 : TPosixCalls::Unlinkat(folder, path, flags);
    }

private:
    bool Hit(TCall call) {
        for (TFault& fault : faults_) {
            if (fault.call == call && fault.error != 0) {
                errno = fault.error;
                if (fault.once) {
                    fault.error = 0;
                }
                return true;
            }
        }
        return false;
    }

    std::vector<TFault> faults_;
};

// What a save that fails leaves: the message starts as the user sees it, the reason is the
// system's, the file holds its old bytes whole (unless damaged) and under every name, and a
// helper file is left only where the message names it.
TEST(FileStreams, FailedSaveKeepsTheOldBytesAndNamesWhatItLeaves) {
    const struct {
        const char* what;
        bool linked; // a second name, so the file is written in place
        std::vector<TFault> faults;
        const char* message; // the start of what(): "Cannot create file NAME" in full
        const char* reason;
        const char* left; // the helper file left (".tmp" or ".bak"), or ""
    } cases[] = {
        {"no room for the temporary file",
         false,
         {{TCall::Write, ENOSPC, false}},
         "Stream write error",
         "No space left on device",
         ""},
        {"I/O error on the temporary file",
         false,
         {{TCall::Write, EIO, true}},
         "Stream write error",
         "Input/output error",
         ""},
        {"temporary file too large",
         false,
         {{TCall::Write, EFBIG, false}},
         "Stream write error",
         "File too large",
         ""},
        {"no room for the backup",
         true,
         {{TCall::Write, ENOSPC, false}},
         "Stream write error",
         "No space left on device",
         ""},
        {"I/O error on the backup",
         true,
         {{TCall::Write, EIO, true}},
         "Stream write error",
         "Input/output error",
         ""},
        {"folder refuses new files",
         false,
         {{TCall::Create, EACCES, false}},
         "Cannot create file ",
         "Permission denied",
         ""},
        {"folder refuses new files, linked",
         true,
         {{TCall::Create, EACCES, false}},
         "Cannot create file ",
         "Permission denied",
         ""},
        {"no room for the growth in place, cut back",
         true,
         {{TCall::Append, ENOSPC, false}},
         "Stream write error",
         "No space left on device",
         ""},
        {"I/O error on the head in place, put back",
         true,
         {{TCall::PwriteAtStart, EIO, true}},
         "Stream write error",
         "Input/output error",
         ""},
        {"I/O error on the head, put back fails",
         true,
         {{TCall::PwriteAtStart, EIO, false}},
         "File damaged: ",
         "Input/output error",
         ".bak"},
        {"rename refused",
         false,
         {{TCall::Rename, EPERM, false}},
         "Cannot create file ",
         "Operation not permitted",
         ""},
        {"append-only folder",
         false,
         {{TCall::Rename, EPERM, false}, {TCall::Unlink, EPERM, false}},
         "Cannot create file ",
         "Operation not permitted",
         ".tmp"},
        {"append-only folder, linked",
         true,
         {{TCall::Unlink, EPERM, false}},
         "Cannot create file ",
         "Operation not permitted",
         ".bak"},
        {"write error and the temporary file stays",
         false,
         {{TCall::Write, EIO, false}, {TCall::Unlink, EPERM, false}},
         "Stream write error",
         "Input/output error",
         ".tmp"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string name = dir / "A.java";
        WriteFile(name, kOld);
        if (c.linked) {
            ASSERT_EQ(::link(name.c_str(), (dir / "B.java").c_str()), 0);
        }
        std::exception_ptr failure;
        {
            TFaults faults(c.faults);
            TScopedPosixCalls scope(faults);
            try {
                WriteFileBytes(name, kNew);
                ADD_FAILURE() << c.what << ": the save succeeded";
            } catch (const EFileError& error) {
                EXPECT_EQ(error.FileName(), name) << c.what;
                failure = std::current_exception();
            }
        }
        if (!failure) {
            continue;
        }
        const std::string start = c.message;
        const bool damaged = start == "File damaged: ";
        // A message that does not name the file is followed by its name.
        const std::string message = start.ends_with(" ") ? start + name : start + " (" + name + ")";
        const std::string described = DescribeFailure(failure);
        EXPECT_TRUE(described.starts_with(message)) << c.what << ": " << described;
        EXPECT_EQ(FailureReason(failure), c.reason) << c.what;
        const std::vector<std::string> helpers = test::SaveHelperFiles(dir.Path());
        if (*c.left == '\0') {
            EXPECT_TRUE(helpers.empty()) << c.what << ": " << ListFolder(dir.Path());
            EXPECT_EQ(described.find("; "), std::string::npos) << c.what << ": " << described;
        } else {
            ASSERT_EQ(helpers.size(), 1u) << c.what << ": " << ListFolder(dir.Path());
            EXPECT_TRUE(helpers[0].ends_with(c.left)) << c.what << ": " << helpers[0];
            const std::string note = damaged ? "; its old text is in " : "; left behind: ";
            EXPECT_TRUE(described.ends_with(note + (dir / helpers[0])))
                << c.what << ": " << described;
            if (helpers[0].ends_with(".bak")) {
                EXPECT_EQ(ReadFile(dir / helpers[0]), kOld) << c.what;
            }
        }
        if (!damaged) {
            EXPECT_EQ(ReadFile(name), kOld) << c.what;
        }
        if (c.linked) {
            EXPECT_EQ(ReadFile(dir / "B.java"), ReadFile(name)) << c.what;
        }
    }
}

// The limit makes every write past its size fail with EFBIG, as a full disk would: by the
// replace, and in place with a second name, where the growth is cut back again.
TEST(FileStreams, SizeLimitedFileFailsForRealAndKeepsTheOldContent) {
    for (const bool linked : {false, true}) {
        TTempDir dir;
        const std::string name = dir / "A.java";
        WriteFile(name, kOld);
        if (linked) {
            ASSERT_EQ(::link(name.c_str(), (dir / "B.java").c_str()), 0);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kOld.size() + 4, kOld.size() + 4};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            try {
                WriteFileBytes(name, kNew);
            } catch (const EWriteError&) {
                ::_exit(FailureReason(std::current_exception()) == "File too large" ? 0 : 3);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << "1: the save succeeded, 2: another error, 3: another reason; linked " << linked;
        EXPECT_EQ(ReadFile(name), kOld);
        EXPECT_EQ(ListFolder(dir.Path()), linked ? "A.java B.java" : "A.java");
    }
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

// Calls of a system without openat2: the folders below a root are opened one by one.
class TNoOpenat2 : public TPosixCalls {
public:
    int Openat2(int, const char*, struct open_how*, size_t) override {
        errno = ENOSYS;
        return -1;
    }
};

// A listed file opens only if no folder between the root and it is a link; links in the root's
// own name, and a last link to a file, are followed. Each way of opening the folders gets a
// tree of its own, as a thread keeps the last folder it opened.
TEST(FileStreams, ListedFileOpensThroughNoFolderLinkBelowTheRoot) {
    const struct {
        const char* name;
        bool opens;
    } cases[] = {
        {"Top.java", true},           {"sub/A.java", true},    {"sub/deep/B.java", true},
        {"sub/Link.java", true},      {"inner/A.java", false}, {"sub/out/X.java", false},
        {"inner/deep/B.java", false},
    };
    TNoOpenat2 noOpenat2;
    for (const bool walk : {false, true}) {
        TTempDir dir;
        TTempDir outside;
        WriteFile(outside / "X.java", kOld);
        ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
        ASSERT_EQ(::symlink("real", (dir / "root").c_str()), 0);
        const std::string root = dir / "root";
        ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root + "/sub/deep").c_str(), 0700), 0);
        ASSERT_EQ(::symlink("sub", (root + "/inner").c_str()), 0);
        ASSERT_EQ(::symlink(outside.Path().c_str(), (root + "/sub/out").c_str()), 0);
        ASSERT_EQ(::symlink("deep/B.java", (root + "/sub/Link.java").c_str()), 0);
        for (const char* name : {"Top.java", "sub/A.java", "sub/deep/B.java"}) {
            WriteFile(root + "/" + name, kOld);
        }
        std::optional<TScopedPosixCalls> calls;
        if (walk) {
            calls.emplace(noOpenat2);
        }
        for (const auto& c : cases) {
            const std::string name = root + "/" + c.name;
            try {
                TSourceFile file(name, root);
                EXPECT_TRUE(c.opens) << c.name << " walk " << walk;
                EXPECT_EQ(file.Read(), kOld) << c.name;
            } catch (const EFOpenError& error) {
                EXPECT_FALSE(c.opens) << c.name << " walk " << walk;
                EXPECT_EQ(error.FileName(), name);
            }
        }
        // A name that is not below the root opens nowhere.
        EXPECT_THROW(TSourceFile(outside / "X.java", root), EFOpenError);
        EXPECT_NO_THROW(TSourceFile(outside / "X.java", ""));
        EXPECT_EQ(ReadFile(outside / "X.java"), kOld);
    }
}

// A folder swapped for a link after a file of it was opened: the save fails, and nothing is
// written in either folder.
TEST(FileStreams, ListedFileInAFolderSwappedSinceItsOpenIsNotSaved) {
    TTempDir dir;
    TTempDir outside;
    const std::string root = dir.Path();
    ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
    WriteFile(root + "/sub/A.java", kOld);
    WriteFile(outside / "A.java", kOld);
    for (const bool inPlace : {false, true}) {
        if (inPlace) {
            ASSERT_EQ(::link((outside / "A.java").c_str(), (outside / "B.java").c_str()), 0);
            ASSERT_EQ(::link((root + "/sub/A.java").c_str(), (root + "/sub/B.java").c_str()), 0);
        }
        TSourceFile file(root + "/sub/A.java", root);
        ASSERT_EQ(::rename((root + "/sub").c_str(), (root + "/sub.moved").c_str()), 0);
        ASSERT_EQ(::symlink(outside.Path().c_str(), (root + "/sub").c_str()), 0);
        EXPECT_EQ(file.Read(), kOld);
        EXPECT_THROW(file.Save(kNew), EFChangedError) << "in place " << inPlace;
        const std::string names = inPlace ? "A.java B.java" : "A.java";
        EXPECT_EQ(ReadFile(root + "/sub.moved/A.java"), kOld);
        EXPECT_EQ(ListFolder(root + "/sub.moved"), names);
        EXPECT_EQ(ReadFile(outside / "A.java"), kOld);
        EXPECT_EQ(ListFolder(outside.Path()), names);
        ASSERT_EQ(::unlink((root + "/sub").c_str()), 0);
        ASSERT_EQ(::rename((root + "/sub.moved").c_str(), (root + "/sub").c_str()), 0);
    }
}

// Another program's write to the file made at one moment of its save: through the name (open,
// append, close, as `>>` does), through a descriptor it opened before the save began, or by a
// file of its own renamed over the name.
// A late writer opens the name just before the replacement and writes once the save is over.
enum class TRacer { ByName, Holder, Replacer, LateWriter };

struct TRaceCase {
    const char* what;
    TSaveMoment moment;
    TRacer racer;
    bool linked;           // a second name, so the file is written in place
    bool noExchange;       // a file system without renameat2's exchange
    bool noLease;          // no lease on the file (not its owner, or a file system without them)
    bool beforeLastUnlink; // the write comes just before the old file's last name goes instead
    bool shrinks;          // the new text is shorter than the old one (in place: cut to size)
    bool saved;            // the save succeeds (else it fails as changed)
    const char* expected;  // the name's content afterwards: "old+", "new+" or "theirs"
};

const std::string kAppended = "// appended meanwhile\n";
const std::string kTheirs = "their own text\n";

// The one race a test sets up, played once by the hook or the seam.
struct TRace {
    const TRaceCase* race = nullptr;
    std::string name;
    int holder = -1;
    bool played = false;
    bool late = false; // the write comes once the save is over

    void Play() {
        if (played) {
            return;
        }
        played = true;
        switch (race->racer) {
        case TRacer::ByName: {
            // The save's lease makes an open for writing wait until the save lets go; this one
            // runs on the save's own thread, so it is made again once the save is over.
            const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK);
            if (fd < 0) {
                ASSERT_EQ(errno, EWOULDBLOCK) << std::strerror(errno);
                late = true;
                break;
            }
            ASSERT_EQ(::write(fd, kAppended.data(), kAppended.size()),
                      static_cast<ssize_t>(kAppended.size()));
            ::close(fd);
            break;
        }
        case TRacer::Holder:
            ASSERT_EQ(::write(holder, kAppended.data(), kAppended.size()),
                      static_cast<ssize_t>(kAppended.size()));
            break;
        case TRacer::Replacer:
            WriteFile(name + ".theirs", kTheirs);
            ASSERT_EQ(::rename((name + ".theirs").c_str(), name.c_str()), 0);
            break;
        case TRacer::LateWriter:
            // Without O_NONBLOCK the open would wait for the save to let go of the file.
            holder = ::open(name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK);
            ASSERT_TRUE(holder >= 0 || errno == EWOULDBLOCK) << std::strerror(errno);
            late = true;
            break;
        }
    }

    // The late writer's write, after the save: through the file it opened, or, when its open
    // had to wait, through the name it opens once the save let go.
    void WriteLate() {
        if (holder < 0) {
            holder = ::open(name.c_str(), O_WRONLY | O_APPEND);
            ASSERT_GE(holder, 0);
        }
        ASSERT_EQ(::write(holder, kAppended.data(), kAppended.size()),
                  static_cast<ssize_t>(kAppended.size()));
    }
};

TRace race;

void PlayAtMoment(TSaveMoment moment, const std::string&) {
    if (!race.race->beforeLastUnlink && moment == race.race->moment) {
        race.Play();
    }
}

// The system's side of a race: no exchange, or the write just before a helper name goes.
class TRacingCalls : public TPosixCalls {
public:
    int Renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                  unsigned flags) override {
        if (race.race->noExchange) {
            errno = EINVAL;
            return -1;
        }
        return TPosixCalls::Renameat2(fromFolder, from, toFolder, to, flags);
    }
    int Fcntl(int fd, int command, int argument) override {
        if (race.race->noLease && command == F_SETLEASE && argument != F_UNLCK) {
            errno = EACCES;
            return -1;
        }
        return TPosixCalls::Fcntl(fd, command, argument);
    }
    int Unlinkat(int folder, const char* path, int flags) override {
        if (race.race->beforeLastUnlink && std::string_view(path).ends_with(".tmp")) {
            race.Play();
        }
        return TPosixCalls::Unlinkat(folder, path, flags);
    }
};

class SaveRace : public ::testing::TestWithParam<TRaceCase> {};

// Whatever another program writes at any moment of a save stays: the name holds the old text
// with its append, or its own file, and the save fails as changed; or the new text took the name
// before the write and the write went to it. No file of the save's own is left.
TEST_P(SaveRace, LosesNoEdit) {
    const TRaceCase& c = GetParam();
    TTempDir dir;
    const std::string name = dir / "A.java";
    const std::string old = c.shrinks ? kNew + kNew : kOld;
    WriteFile(name, old);
    if (c.linked) {
        ASSERT_EQ(::link(name.c_str(), (dir / "B.java").c_str()), 0);
    }
    race = TRace{&c, name};
    if (c.racer == TRacer::Holder) {
        race.holder = ::open(name.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(race.holder, 0);
    }
    TRacingCalls calls;
    {
        const TScopedPosixCalls scope(calls);
        SetSaveMomentHook(PlayAtMoment);
        TSourceFile file(name);
        file.Read();
        try {
            file.Save(kNew);
            EXPECT_TRUE(c.saved) << "the save succeeded";
        } catch (const EFChangedError& error) {
            EXPECT_FALSE(c.saved) << error.what();
            EXPECT_EQ(DescribeFailure(std::current_exception()),
                      "File changed while it was being rewritten: " + name);
        }
        SetSaveMomentHook(nullptr);
    }
    if (race.late) {
        race.WriteLate();
    }
    if (race.holder >= 0) {
        ::close(race.holder);
    }
    EXPECT_TRUE(race.played);
    const std::string expected = std::string(c.expected) == "theirs" ? kTheirs
                                 : std::string(c.expected) == "old+" ? old + kAppended
                                                                     : kNew + kAppended;
    EXPECT_EQ(ReadFile(name), expected);
    EXPECT_TRUE(test::SaveHelperFiles(dir.Path()).empty()) << ListFolder(dir.Path());
    if (c.linked) {
        // The other name keeps the file's old text (with the append, which it shares).
        EXPECT_EQ(ReadFile(dir / "B.java"), c.racer == TRacer::Replacer ? old : expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRace,
    ::testing::Values(
        TRaceCase{"append before the exchange", TSaveMoment::BeforeReplace, TRacer::ByName, false,
                  false, false, false, false, false, "old+"},
        TRaceCase{"append before the rename", TSaveMoment::BeforeReplace, TRacer::ByName, false,
                  true, false, false, false, false, "old+"},
        TRaceCase{"replaced before the exchange", TSaveMoment::BeforeReplace, TRacer::Replacer,
                  false, false, false, false, false, false, "theirs"},
        TRaceCase{"holder writes after the exchange, no lease", TSaveMoment::AfterReplace,
                  TRacer::Holder, false, false, true, false, false, false, "old+"},
        TRaceCase{"holder writes after the rename, no lease", TSaveMoment::AfterReplace,
                  TRacer::Holder, false, true, true, false, false, false, "old+"},
        TRaceCase{"holder writes before the old file goes, no lease", TSaveMoment::AfterReplace,
                  TRacer::Holder, false, false, true, true, false, false, "old+"},
        TRaceCase{"append by name after the exchange", TSaveMoment::AfterReplace, TRacer::ByName,
                  false, false, false, false, false, true, "new+"},
        TRaceCase{"append before the write in place", TSaveMoment::BeforeInPlaceWrite,
                  TRacer::ByName, true, false, false, false, false, false, "old+"},
        TRaceCase{"append during the write in place", TSaveMoment::DuringInPlaceWrite,
                  TRacer::ByName, true, false, false, false, true, false, "old+"},
        TRaceCase{"append during the growing write in place", TSaveMoment::DuringInPlaceWrite,
                  TRacer::ByName, true, false, false, false, false, false, "old+"},
        TRaceCase{"holder appends during the write in place", TSaveMoment::DuringInPlaceWrite,
                  TRacer::Holder, true, false, false, false, true, false, "old+"},
        TRaceCase{"replaced during the write in place", TSaveMoment::DuringInPlaceWrite,
                  TRacer::Replacer, true, false, false, false, true, false, "theirs"},
        TRaceCase{"holder makes the save write in place", TSaveMoment::DuringInPlaceWrite,
                  TRacer::Holder, false, false, false, false, false, false, "old+"},
        TRaceCase{"opened before the exchange, written after the save", TSaveMoment::BeforeReplace,
                  TRacer::LateWriter, false, false, false, false, false, false, "old+"},
        TRaceCase{"opened before the rename, written after the save", TSaveMoment::BeforeReplace,
                  TRacer::LateWriter, false, true, false, false, false, false, "old+"}),
    test::TCaseName{});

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

// A name that is a mount point cannot be replaced (EBUSY): the file is written in place.
TEST(FileStreams, BusyNameIsWrittenInPlaceAndLeavesNoTemporary) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kNew + kNew); // longer than the new content: the file is cut to size
    const ino_t inode = StatOf(name).st_ino;
    TFailingRename rename;
    TScopedPosixCalls scope(rename);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_EQ(StatOf(name).st_ino, inode);
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

TEST(FileStreams, ReadRefusesWhatIsNotARegularFile) {
    TTempDir dir;
    ASSERT_EQ(::mkfifo((dir / "Fifo.java").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "Folder.java").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "Zero.java").c_str()), 0);
    // A FIFO without a writer would hold a blocking open for good.
    for (const char* entry : {"Fifo.java", "Folder.java", "Zero.java"}) {
        const std::string name = dir / entry;
        try {
            ReadFileBytes(name);
            ADD_FAILURE() << "read " << name;
        } catch (const EFOpenError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot open file " + name);
        }
        ExpectSaveFails<EFCreateError>(name, "Cannot create file " + name);
    }
}

// Where a save can be stopped dead: each write (at most a few bytes, so that a stop can fall
// inside the text), each rename and each removal is a step, and at the chosen step the process
// sends itself a signal whose default action ends it.
class TStopAtStep : public TPosixCalls {
public:
    TStopAtStep(int step, int signal) : step_(step), signal_(signal) {}
    ssize_t Write(int fd, const void* buffer, size_t size) override {
        Step();
        return TPosixCalls::Write(fd, buffer, std::min<size_t>(size, 8));
    }
    ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        Step();
        return TPosixCalls::Pwrite(fd, buffer, std::min<size_t>(size, 8), offset);
    }
    int Renameat(int fromFolder, const char* from, int toFolder, const char* to) override {
        Step();
        return TPosixCalls::Renameat(fromFolder, from, toFolder, to);
    }
    int Renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                  unsigned flags) override {
        Step();
        return TPosixCalls::Renameat2(fromFolder, from, toFolder, to, flags);
    }
    int Unlinkat(int folder, const char* path, int flags) override {
        Step();
        return TPosixCalls::Unlinkat(folder, path, flags);
    }

private:
    void Step() {
        if (++steps_ == step_) {
            std::signal(signal_, SIG_DFL);
            ::raise(signal_);
        }
    }

    int steps_ = 0;
    const int step_;
    const int signal_;
};

struct TStopCase {
    const char* what;
    int signal;
    bool inPlace; // the file has a second name, so it is written in place
};

class StoppedSave : public ::testing::TestWithParam<TStopCase> {};

// At every step, in turn, a child saves and is stopped there. Whatever the step, the file holds
// its old or its new content whole, or it is being written in place and the backup holds the
// old content whole. The replace leaves at most its temporary file, the in-place write at most
// its backup, both of the names the file list never lists; a save that runs to its end leaves
// neither.
TEST_P(StoppedSave, LeavesTheOldOrTheNewContentWhole) {
    const TStopCase& stop = GetParam();
    bool completed = false;
    for (int step = 1; !completed && step < 100; ++step) {
        TTempDir dir;
        const std::string name = dir / "A.java";
        WriteFile(name, kOld);
        if (stop.inPlace) {
            ASSERT_EQ(::link(name.c_str(), (dir / "B.java").c_str()), 0);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TStopAtStep stopping(step, stop.signal);
            TScopedPosixCalls scope(stopping);
            try {
                WriteFileBytes(name, kNew);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        completed = WIFEXITED(status);
        if (completed) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "step " << step;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop.signal) << "step " << step;
        }
        const std::string content = ReadFile(name);
        // At most one leftover; its name sorts first.
        const std::vector<std::string> leftOvers = test::SaveHelperFiles(dir.Path());
        const std::string leftOver = leftOvers.empty() ? std::string() : leftOvers[0];
        EXPECT_EQ(ListFolder(dir.Path()), (leftOver.empty() ? "" : leftOver + " ") +
                                              (stop.inPlace ? "A.java B.java" : "A.java"))
            << "step " << step;
        if (completed) {
            EXPECT_EQ(content, kNew);
            EXPECT_EQ(leftOver, "") << "step " << step;
        } else if (stop.inPlace) {
            EXPECT_FALSE(leftOver.ends_with(".tmp")) << leftOver << ", step " << step;
            if (content != kOld && content != kNew) {
                ASSERT_FALSE(leftOver.empty()) << "torn without a backup, step " << step;
            }
            // A backup that is left is whole, even when the file is too: a user who finds one
            // may copy it back.
            if (!leftOver.empty()) {
                EXPECT_EQ(ReadFile(dir / leftOver), kOld) << "step " << step;
            }
        } else {
            EXPECT_TRUE(content == kOld || content == kNew) << "torn at step " << step;
            EXPECT_FALSE(leftOver.ends_with(".bak")) << leftOver << ", step " << step;
        }
        if (stop.inPlace) {
            EXPECT_EQ(ReadFile(dir / "B.java"), content) << "step " << step;
        }
    }
    EXPECT_TRUE(completed);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoppedSave,
                         ::testing::Values(TStopCase{"replace killed", SIGKILL, false},
                                           TStopCase{"replace terminated", SIGTERM, false},
                                           TStopCase{"in place killed", SIGKILL, true},
                                           TStopCase{"in place terminated", SIGTERM, true}),
                         test::TCaseName{});

TEST(FileStreams, LongestNameIsReplacedThroughANewFile) {
    TTempDir dir;
    const std::string name = dir / (std::string(250, 'n') + ".java");
    WriteFile(name, kOld);
    const ino_t inode = StatOf(name).st_ino;
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_NE(StatOf(name).st_ino, inode);
    EXPECT_EQ(ListFolder(dir.Path()), std::string(250, 'n') + ".java");
}

// Runs a command of the shell; true when it succeeded.
bool Shell(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

std::string Xattr(const std::string& name, const char* attribute) {
    char value[256];
    const ssize_t size = ::getxattr(name.c_str(), attribute, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<std::size_t>(size));
}

std::string AclOf(const std::string& name) {
    const std::string out = name + ".acl";
    if (!Shell("getfacl -cp '" + name + "' > '" + out + "'")) {
        return "(getfacl failed)";
    }
    std::string acl = ReadFile(out);
    ::unlink(out.c_str());
    return acl;
}

// An ACL entry and a user attribute survive the replace, and so do the mode's group bits,
// which an ACL uses as its mask.
TEST(FileStreams, ReplaceKeepsTheAclAndTheExtendedAttributes) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    if (::setxattr(name.c_str(), "user.note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "the file system of " << dir.Path()
                     << " refuses user attributes: " << std::strerror(errno);
    }
    if (!Shell("setfacl -m u:12345:rwx '" + name + "'")) {
        GTEST_SKIP() << "setfacl is missing or the file system of " << dir.Path()
                     << " refuses ACLs";
    }
    const std::string acl = AclOf(name);
    ASSERT_NE(acl.find("user:12345:rwx"), std::string::npos) << acl;
    const struct stat before = StatOf(name);
    WriteFileBytes(name, kNew);
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_NE(StatOf(name).st_ino, before.st_ino);
    EXPECT_EQ(StatOf(name).st_mode, before.st_mode);
    EXPECT_EQ(AclOf(name), acl);
    EXPECT_EQ(Xattr(name, "user.note"), "kept");
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

TEST(FileStreams, AttributeThatCannotBeCopiedKeepsTheFileInPlace) {
    class TRefusedAttribute : public TPosixCalls {
    public:
        int Fsetxattr(int, const char*, const void*, size_t, int) override {
            errno = EPERM;
            return -1;
        }
    };
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kOld);
    if (::setxattr(name.c_str(), "user.note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "the file system of " << dir.Path()
                     << " refuses user attributes: " << std::strerror(errno);
    }
    const ino_t inode = StatOf(name).st_ino;
    {
        TRefusedAttribute refused;
        TScopedPosixCalls scope(refused);
        WriteFileBytes(name, kNew);
    }
    EXPECT_EQ(ReadFile(name), kNew);
    EXPECT_EQ(StatOf(name).st_ino, inode);
    EXPECT_EQ(Xattr(name, "user.note"), "kept");
    EXPECT_EQ(ListFolder(dir.Path()), "A.java");
}

// An append-only folder (chattr +a) lets files be made but neither removed nor renamed over:
// the save fails with the system's reason, the file keeps its old bytes, and the helper file
// that could not be removed is named in the message.
TEST(FileStreams, AppendOnlyFolderFailsTheSaveAndNamesWhatItLeaves) {
    for (const bool linked : {false, true}) {
        TTempDir dir;
        const std::string folder = dir / "a";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string name = folder + "/A.java";
        WriteFile(name, kOld);
        if (linked) {
            ASSERT_EQ(::link(name.c_str(), (folder + "/B.java").c_str()), 0);
        }
        if (!Shell("chattr +a '" + folder + "'")) {
            GTEST_SKIP() << "chattr +a is refused here (it needs root and a file system with "
                            "the attribute)";
        }
        std::string described;
        try {
            WriteFileBytes(name, kNew);
            ADD_FAILURE() << "the save succeeded, linked " << linked;
        } catch (const EFCreateError& error) {
            described = DescribeFailure(std::current_exception());
            EXPECT_EQ(FailureReason(std::current_exception()), "Operation not permitted");
        }
        const std::vector<std::string> helpers = test::SaveHelperFiles(folder);
        EXPECT_TRUE(Shell("chattr -a '" + folder + "'"));
        EXPECT_EQ(ReadFile(name), kOld) << "linked " << linked;
        ASSERT_EQ(helpers.size(), 1u) << ListFolder(folder);
        EXPECT_TRUE(helpers[0].ends_with(linked ? ".bak" : ".tmp")) << helpers[0];
        EXPECT_EQ(described,
                  "Cannot create file " + name + "; left behind: " + folder + "/" + helpers[0]);
    }
}

// Unmounts a file system mounted for a test, as the test ends.
class TMounted {
public:
    explicit TMounted(std::string path) : path_(std::move(path)) {}
    ~TMounted() { Shell("umount '" + path_ + "'"); }
    TMounted(const TMounted&) = delete;
    TMounted& operator=(const TMounted&) = delete;

private:
    std::string path_;
};

// Fills the file system of folder with a file of its own, then frees spare bytes of it again.
void FillLeaving(const std::string& folder, off_t spare) {
    const std::string filler = folder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'f');
    off_t size = 0;
    for (ssize_t written = 0; (written = ::write(fd, chunk.data(), chunk.size())) > 0;) {
        size += written;
    }
    EXPECT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - spare)), 0);
    ::close(fd);
}

// A real file system too small for the new text: with no room at all, and with room for the
// backup but not the growth. The file keeps its old bytes, and no helper file stays.
TEST(FileStreams, TooSmallFileSystemFailsTheSaveAndKeepsTheOldBytes) {
    std::string old;
    while (old.size() < 40000) {
        old += "    int field;\r\n";
    }
    const std::string longer = old + std::string(20000, 'n');
    const struct {
        bool linked;
        off_t spare;
    } cases[] = {{false, 0}, {true, 0}, {false, 48 * 1024}, {true, 48 * 1024}};
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string fs = dir / "fs";
        ASSERT_EQ(::mkdir(fs.c_str(), 0700), 0);
        if (::geteuid() != 0 || !Shell("mount -t tmpfs -o size=256k tmpfs '" + fs + "'")) {
            GTEST_SKIP() << "mounting a tmpfs needs root";
        }
        const TMounted mounted(fs);
        const std::string name = fs + "/A.java";
        WriteFile(name, old);
        if (c.linked) {
            ASSERT_EQ(::link(name.c_str(), (fs + "/B.java").c_str()), 0);
        }
        FillLeaving(fs, c.spare);
        try {
            WriteFileBytes(name, longer);
            ADD_FAILURE() << "the save succeeded, linked " << c.linked << ", spare " << c.spare;
        } catch (const EWriteError&) {
            EXPECT_EQ(FailureReason(std::current_exception()), "No space left on device");
        }
        EXPECT_EQ(ReadFile(name), old) << "linked " << c.linked << ", spare " << c.spare;
        EXPECT_EQ(ListFolder(fs), c.linked ? "A.java B.java filler" : "A.java filler");
    }
}

// A chain of folders whose full name is longer than PATH_MAX, made and removed through folder
// descriptors.
class TDeepFolder {
public:
    explicit TDeepFolder(const std::string& root) : path_(root) {
        const std::string part(200, 'd');
        int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (path_.size() < 4400 && folder >= 0) {
            const int next =
                ::mkdirat(folder, part.c_str(), 0700) == 0
                    ? ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                    : -1;
            ::close(folder);
            folder = next;
            path_ += "/" + part;
            ++depth_;
        }
        folder_ = folder;
    }
    ~TDeepFolder() {
        for (int level = depth_; level > 0; --level) {
            // Empties the deepest folder left, then removes it from its parent.
            for (const std::string& name : NamesIn(folder_)) {
                ::unlinkat(folder_, name.c_str(), 0);
            }
            const int parent = ::openat(folder_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder_);
            ::unlinkat(parent, std::string(200, 'd').c_str(), AT_REMOVEDIR);
            folder_ = parent;
        }
        ::close(folder_);
    }
    TDeepFolder(const TDeepFolder&) = delete;
    TDeepFolder& operator=(const TDeepFolder&) = delete;

    bool Made() const { return folder_ >= 0; }
    const std::string& Path() const { return path_; }
    int Folder() const { return folder_; }
    std::string Read(const char* name) const {
        const int fd = ::openat(folder_, name, O_RDONLY | O_CLOEXEC);
        std::string bytes(4096, '\0');
        const ssize_t got = fd < 0 ? -1 : ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        return got < 0 ? std::string("(unreadable)") : bytes.substr(0, static_cast<size_t>(got));
    }
    std::string Entries() const {
        std::string joined;
        for (const std::string& name : NamesIn(folder_)) {
            joined += (joined.empty() ? "" : " ") + name;
        }
        return joined;
    }

private:
    // The sorted names of the entries of a folder that are not folders.
    static std::vector<std::string> NamesIn(int folder) {
        DIR* listing = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(listing)) {
            if (entry->d_type != DT_DIR) {
                names.emplace_back(entry->d_name);
            }
        }
        ::closedir(listing);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string path_;
    int folder_ = -1;
    int depth_ = 0;
};

// A file whose full name is longer than PATH_MAX is read and saved, by the replace and, with a
// second name, in place.
TEST(FileStreams, FileDeeperThanPathMaxIsReadAndSaved) {
    TTempDir dir;
    TDeepFolder deep(dir.Path());
    ASSERT_TRUE(deep.Made());
    ASSERT_GT(deep.Path().size(), std::size_t{PATH_MAX});
    for (const bool inPlace : {false, true}) {
        const int fd = ::openat(deep.Folder(), "A.java", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(::write(fd, kOld.data(), kOld.size()), static_cast<ssize_t>(kOld.size()));
        ::close(fd);
        if (inPlace) {
            ASSERT_EQ(::linkat(deep.Folder(), "A.java", deep.Folder(), "B.java", 0), 0);
        }
        const std::string name = deep.Path() + "/A.java";
        EXPECT_EQ(ReadFileBytes(name), kOld);
        WriteFileBytes(name, kNew);
        EXPECT_EQ(deep.Read("A.java"), kNew) << "in place " << inPlace;
        EXPECT_EQ(deep.Entries(), inPlace ? "A.java B.java" : "A.java");
        // As a listed file: below a short root, and below one itself longer than PATH_MAX.
        const std::string roots[] = {dir.Path(), deep.Path().substr(0, deep.Path().rfind('/'))};
        for (const std::string& root : roots) {
            TSourceFile listed(name, root);
            const std::string read = listed.Read();
            EXPECT_TRUE(read == kNew || read == kOld);
            listed.Save(read == kNew ? kOld : kNew);
        }
        EXPECT_EQ(deep.Read("A.java"), kNew);
        EXPECT_EQ(deep.Entries(), inPlace ? "A.java B.java" : "A.java");
    }
}

} // namespace
} // namespace quillmark
