/*
 * Checks the path helpers (BuildFileList, AddMatchingFiles, GetTruePathName,
 * StripTrailingBackslash) against real files in fresh temporary folders. FileListTree builds one
 * tree per test holding hidden entries, links of every kind, a FIFO, a loop and a link leading
 * outside, and each table case compares the list built for it with names that Under puts below an
 * expected prefix. Cases that need a changed root folder or an unprivileged user run in a forked
 * child through RunInChild, which passes the child's text back over a pipe and turns a child that
 * cannot set itself up into a skipped test instead of a failure.
 */
#include "vxUtils.h"

#include "platform/TStringList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::TTempDir;
using test::WriteFile;

// Copied into a vector so that EXPECT_EQ can compare whole lists and print them when they differ.
std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        lines.emplace_back(list.Strings(i));
    }
    return lines;
}

// The list that BuildFileList gives, built into a list that already holds a stale line.
std::vector<std::string> Build(const std::string& root, const std::string& mask) {
    TStringList list;
    // None of the expected lists holds this line, so every case also checks that BuildFileList
    // empties the list before filling it.
    list.Add("stale");
    BuildFileList(root, mask, list);
    return Lines(list);
}

// Joins with exactly one "/", so a prefix given without a trailing separator yields paths such as
// root + "/sub/C.JAVA".
std::vector<std::string> Under(const std::string& prefix, const std::vector<std::string>& names) {
    std::vector<std::string> full;
    for (const std::string& name : names) {
        full.push_back(prefix + "/" + name);
    }
    return full;
}

// An ASSERT inside a void helper ends only the helper, so the test itself goes on after a failed
// mkdir, with the message naming the path.
void MakeFolder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

void MakeLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// Runs body in a child process and gives back the text it produced; nothing when the body
// found that it could not set itself up (it then gives nothing).
std::optional<std::string> RunInChild(const std::function<std::optional<std::string>()>& body) {
    // Exit code the child uses only when body gives nothing, so the parent can tell a set-up it
    // could not do from a failed write (exit 1).
    constexpr int kCannotSetUp = 3;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    // The child keeps only the write end open; once it exits, the parent's read loop reaches end
    // of file.
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::optional<std::string> text = body();
        if (!text) {
            ::_exit(kCannotSetUp);
        }
        std::size_t written = 0;
        // write may take only part of the text, so the loop goes on from the count written until
        // all of it has gone.
        while (written < text->size()) {
            const ssize_t now =
                ::write(pipeEnds[1], text->data() + written, text->size() - written);
            if (now <= 0) {
                ::_exit(1);
            }
            written += static_cast<std::size_t>(now);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The parent drops its own write end first; otherwise read would never see end of file.
    std::string text;
    char buffer[4096];
    for (ssize_t now; (now = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(now));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    // A failed fork (child is -1) also lands here: the read sees end of file at once, and the
    // failure is reported only after the pipe is closed.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        ADD_FAILURE() << "the child did not end normally";
        return std::nullopt;
    }
    if (WEXITSTATUS(status) == kCannotSetUp) {
        return std::nullopt;
    }
    // Any exit other than 0 or kCannotSetUp fails the test, though the text read so far is still
    // given back.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return text;
}

// The text of the list that BuildFileList gives.
std::string BuiltText(const std::string& root, const std::string& mask) {
    TStringList list;
    BuildFileList(root, mask, list);
    return list.Text();
}

// Each line ends in CR LF, the line end that TStringList::Text is expected to produce in the cases
// below.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// A tree with every kind of entry the builder must tell apart:
//   .Hidden.java  .svn/Skip.java  B.java  Broken.java -> missing  FileLink.java ->
//   sub/deeper/D.java Pipe.java (FIFO)  Readme  a.java  loop -> .  outside -> ../outside (holds
//   Out.java) sub/C.JAVA  sub/notes.txt  sub/deeper/D.java  x.java/Inner.java
// and beside it rootlink -> root.
class FileListTree : public ::testing::Test {
protected:
    // Each name is chosen to probe one rule: a link to a file, a broken link, a FIFO named like a
    // match, a link to "." that would loop, and a link that leaves the tree.
    void SetUp() override {
        MakeFolder(root);
        for (const char* name : {".Hidden.java", "B.java", "Readme", "a.java"}) {
            WriteFile(root + "/" + name, "x");
        }
        MakeFolder(root + "/.svn");
        WriteFile(root + "/.svn/Skip.java", "x");
        MakeFolder(root + "/sub");
        WriteFile(root + "/sub/C.JAVA", "x");
        WriteFile(root + "/sub/notes.txt", "x");
        MakeFolder(root + "/sub/deeper");
        WriteFile(root + "/sub/deeper/D.java", "x");
        MakeFolder(root + "/x.java");
        WriteFile(root + "/x.java/Inner.java", "x");
        MakeLink("missing", root + "/Broken.java");
        MakeLink("sub/deeper/D.java", root + "/FileLink.java");
        ASSERT_EQ(::mkfifo((root + "/Pipe.java").c_str(), 0644), 0);
        MakeLink(".", root + "/loop");
        MakeFolder(dir / "outside");
        WriteFile(dir / "outside/Out.java", "x");
        // The relative target resolves against root's own folder, so this link reaches dir/outside
        // and Out.java lies outside root.
        MakeLink("../outside", root + "/outside");
        MakeLink("root", dir / "rootlink");
    }

    TTempDir dir;
    // Declared after dir, so dir is constructed first and root can be spelled from its path.
    const std::string root = dir / "root";
};

// The tables show that each folder's files come first in byte order (capitals before small
// letters), then its subfolders: in sub, notes.txt comes before deeper/D.java even though "deeper"
// sorts first. Matching ignores case, "*.*" also matches Readme, which has no dot, and neither
// .svn nor the links to folders are entered.
TEST_F(FileListTree, ListsMatchingFilesDepthFirstInNameOrder) {
    const struct {
        const char* mask;
        std::vector<std::string> names;
    } cases[] = {
        {"*.java",
         {".Hidden.java", "B.java", "FileLink.java", "a.java", "sub/C.JAVA", "sub/deeper/D.java",
          "x.java/Inner.java"}},
        {"*.JAVA",
         {".Hidden.java", "B.java", "FileLink.java", "a.java", "sub/C.JAVA", "sub/deeper/D.java",
          "x.java/Inner.java"}},
        {"*.*",
         {".Hidden.java", "B.java", "FileLink.java", "Readme", "a.java", "sub/C.JAVA",
          "sub/notes.txt", "sub/deeper/D.java", "x.java/Inner.java"}},
        {"?.java", {"B.java", "a.java", "sub/C.JAVA", "sub/deeper/D.java"}},
        {"Readme", {"Readme"}},
        // A folder whose name is the whole mask is not listed.
        {"x.java", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Build(root, c.mask), Under(root, c.names)) << "mask " << c.mask;
    }
}

// A trailing separator is dropped from the prefix, but a doubled one, a root spelled in another
// case, a file, a FIFO or a missing path gives an empty list.
TEST_F(FileListTree, RootIsResolvedAsGiven) {
    const std::vector<std::string> everything = {
        ".Hidden.java",      "B.java",           "FileLink.java", "a.java", "sub/C.JAVA",
        "sub/deeper/D.java", "x.java/Inner.java"};
    const struct {
        std::string root;
        std::string prefix; // of every entry
        std::vector<std::string> names;
    } cases[] = {
        {root, root, everything},
        {root + "/", root, everything},
        // A root that is a link, or passes through one, is followed but spelled as given.
        {dir / "rootlink", dir / "rootlink", everything},
        {dir / "rootlink/sub/", dir / "rootlink/sub", {"C.JAVA", "deeper/D.java"}},
        // A hidden or "."-named folder given as the root is searched.
        {root + "/.svn", root + "/.svn", {"Skip.java"}},
        {root + "/x.java", root + "/x.java", {"Inner.java"}},
        {"", "", {}},
        {root + "/a.java", "", {}},
        {root + "/Pipe.java", "", {}},
        {dir / "missing", "", {}},
        {dir / "missing/sub", "", {}},
        {dir / "ROOT", "", {}},
        {root + "//", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Build(c.root, "*.java"), Under(c.prefix, c.names)) << "root " << c.root;
    }
}

// The current folder is set to dir, so each relative name would resolve to a real folder; the
// empty list therefore shows that relative roots are refused outright.
TEST_F(FileListTree, RelativeRootGivesAnEmptyList) {
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    for (const char* relative : {"root", "root/", "root/sub", "./root", "."}) {
        EXPECT_EQ(Build(relative, "*.java"), std::vector<std::string>()) << relative;
        EXPECT_EQ(GetTruePathName(relative), "") << relative;
    }
    // Restores the previous folder so that later tests in the process resolve paths as before.
    ASSERT_EQ(::chdir(previous), 0);
}

// Unlike BuildFileList, AddMatchingFiles keeps the line that was already there and adds its
// matches after it.
TEST_F(FileListTree, AddMatchingFilesAppendsToTheList) {
    TStringList list;
    list.Add("first");
    AddMatchingFiles(root + "/sub", "*.java", list);
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"first", root + "/sub/C.JAVA",
                                                     root + "/sub/deeper/D.java"}));
}

// Only the trailing separator is kept as given: "//", a broken link and a missing path all give
// empty text.
TEST_F(FileListTree, TruePathNameKeepsTheSpellingAndTheTrailingSeparator) {
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {root, root},
        {root + "/", root + "/"},
        {root + "/a.java", root + "/a.java"},
        {dir / "rootlink/sub", dir / "rootlink/sub"},
        {root + "/Broken.java", ""},
        {dir / "missing", ""},
        {root + "//", ""},
        {"//", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTruePathName(c.path), c.expected) << c.path;
    }
}

TEST(StripTrailingBackslash, RemovesOneSeparatorAtMost) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {{"", ""}, {"/", ""}, {"/src/", "/src"}, {"/src//", "/src/"}, {"/src", "/src"}};
    for (const auto& c : cases) {
        EXPECT_EQ(StripTrailingBackslash(c.path), c.expected) << c.path;
    }
}

// The entries must read "/A.java", not "//A.java", when the root is the file-system root itself.
TEST(BuildFileList, FileSystemRootGivesEntriesWithOneSeparatorAfterIt) {
    TTempDir dir;
    WriteFile(dir / "A.java", "x");
    MakeFolder(dir / "sub");
    WriteFile(dir / "sub/B.java", "x");
    // Inside a child whose root is the temporary folder, "/" holds just this small tree.
    const std::optional<std::string> text = RunInChild([&]() -> std::optional<std::string> {
        // chdir("/") after chroot puts the current folder inside the new root; if either call
        // fails (without privileges), body gives nothing and the test is skipped.
        if (::chroot(dir.Path().c_str()) != 0 || ::chdir("/") != 0) {
            return std::nullopt;
        }
        // The four results are joined with "|" so that one pipe carries them all; the last checks
        // that "/sub/" keeps its trailing separator.
        return BuiltText("/", "*.java") + "|" + BuiltText("/sub", "*.java") + "|" +
               BuiltText("/sub/", "*.java") + "|" + GetTruePathName("/sub/");
    });
    if (!text) {
        GTEST_SKIP() << "cannot change the root folder of a process (needs root)";
    }
    EXPECT_EQ(*text, Joined({"/A.java", "/sub/B.java"}) + "|" + Joined({"/sub/B.java"}) + "|" +
                         Joined({"/sub/B.java"}) + "|/sub/");
}

TEST(BuildFileList, UnreadableFolderContributesNothing) {
    TTempDir dir;
    const std::string root = dir / "root";
    MakeFolder(root);
    WriteFile(root + "/A.java", "x");
    // No permission at all, search only (names cannot be read), read only (entries cannot be
    // examined).
    for (const char* locked : {"locked0", "lockedX", "lockedR"}) {
        MakeFolder(root + "/" + locked);
        WriteFile(root + "/" + locked + "/L.java", "x");
    }
    MakeFolder(root + "/open");
    WriteFile(root + "/open/O.java", "x");
    // Mode 0 denies everything, 0111 allows entering but not listing, and 0444 allows listing but
    // not looking at the entries; each folder must add nothing without ending the build.
    ASSERT_EQ(::chmod((root + "/locked0").c_str(), 0), 0);
    ASSERT_EQ(::chmod((root + "/lockedX").c_str(), 0111), 0);
    ASSERT_EQ(::chmod((root + "/lockedR").c_str(), 0444), 0);
    const std::string expected = Joined(Under(root, {"A.java", "open/O.java"}));

    // An unprivileged process can check this directly, since permissions bind it.
    if (::geteuid() != 0) {
        EXPECT_EQ(BuiltText(root, "*.java"), expected);
        return;
    }
    // Permissions do not bind root: build the list as an unprivileged user.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::optional<std::string> text = RunInChild([&]() -> std::optional<std::string> {
        constexpr gid_t kNobody = 65534;
        // Supplementary groups and the group go before the user, because once setuid gives up root
        // the process can no longer change its groups; the access check turns a folder the user
        // cannot reach into a skip.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 ||
            ::access(root.c_str(), R_OK | X_OK) != 0) {
            return std::nullopt;
        }
        return BuiltText(root, "*.java");
    });
    if (!text) {
        GTEST_SKIP() << "the user nobody cannot reach the temporary folder " << dir.Path();
    }
    EXPECT_EQ(*text, expected);
}

} // namespace
} // namespace quillmark
