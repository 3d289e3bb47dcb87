#include "core/run/Rewrite.h"

#include "platform/FileErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#ifndef _WIN32
#include "core/run/RewrittenFiles.h"
#include "platform/SaveMoments.h"
#include "platform/posix/PosixCalls.h"
#include "support/CaseName.h"
#include "support/SaveChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>
#endif

namespace quillmark {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

TEST(ProcessFile, RewritesTheWorkedExampleInPlace) {
    TTempDir dir;
    const std::string name = dir / "Counter.java";
    WriteFile(name, test::Fixture("Counter.java"));
    ProcessFile(name, "Dev Team", "1.2");
    EXPECT_EQ(ReadFile(name), test::Fixture("Counter.expected.java"));
}

// In every mode and both line-end forms: a leading byte-order mark stays the file's first
// bytes with the class comment after it, and the rest is rewritten as without the mark.
TEST(FileRewriter, KeepsALeadingByteOrderMarkFirst) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string body =
        "public class A {\n    public int f() {\n        return 1;\n    }\n}\n";
    for (const TCommentMode mode :
         {TCommentMode::Default, TCommentMode::Careful, TCommentMode::Precise}) {
        for (const TLineEndMode lineEnds : {TLineEndMode::CrLf, TLineEndMode::Keep}) {
            TFileRewriter plain("Ann", "1", mode, lineEnds);
            TFileRewriter marked("Ann", "1", mode, lineEnds);
            const TRewrite without = plain.Rewrite(body);
            const TRewrite with = marked.Rewrite(bom + body);
            ASSERT_TRUE(without.changed);
            EXPECT_TRUE(with.changed);
            EXPECT_EQ(with.output, bom + without.output);
            EXPECT_EQ(with.precise, without.precise);
            EXPECT_TRUE(with.output.starts_with(bom + "/**")) << with.output;
        }
    }
}

// A NUL byte in the first 8 KB makes a file no text: it is left as it is in every mode, its
// diff empty. One further on is an ordinary byte of a text.
TEST(FileRewriter, LeavesBytesThatAreNotTextAlone) {
    const std::string source = "class A {\n    int x;\n}\n";
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + source;
    const std::string utf16 = std::string("\xFF\xFE"
                                          "c\0l\0a\0s\0s\0 \0A\0{\0}\0\n\0",
                                          22);
    const std::string nulAtTheEdge = std::string(8191, ' ') + std::string(1, '\0') + source;
    const std::string nulPastTheEdge = std::string(8192, ' ') + std::string(1, '\0') + source;
    for (const TCommentMode mode :
         {TCommentMode::Default, TCommentMode::Careful, TCommentMode::Precise}) {
        for (const TLineEndMode lineEnds : {TLineEndMode::CrLf, TLineEndMode::Keep}) {
            TFileRewriter rewriter("Ann", "1", mode, lineEnds);
            for (const std::string& bytes : {png, utf16, nulAtTheEdge}) {
                const TRewrite rewrite = rewriter.Rewrite(bytes);
                EXPECT_TRUE(rewrite.notText);
                EXPECT_FALSE(rewrite.changed);
                EXPECT_TRUE(rewrite.plan.Empty());
                EXPECT_EQ(rewriter.Diff("A.java", bytes, rewrite), "");
            }
            EXPECT_FALSE(rewriter.Rewrite(nulPastTheEdge).notText);
        }
    }
}

// A file that is not text is not written, however the run saves.
TEST(ProcessFile, LeavesAFileThatIsNotTextUntouched) {
    TTempDir dir;
    const std::string name = dir / "Image.java";
    const std::string bytes = std::string("class A {\n\0}\n", 13);
    WriteFile(name, bytes);
    TFileRewriter rewriter("Ann", "1", TCommentMode::Default, TLineEndMode::CrLf);
    EXPECT_TRUE(ProcessFile(name, rewriter).notText);
    EXPECT_EQ(ReadFile(name), bytes);
}

TEST(ProcessFile, SavesInJoinedFormEvenWithNothingToComment) {
    TTempDir dir;
    const std::string cases[][2] = {
        {"", ""},
        {"abc", "abc\r\n"},
        {"interface I {\nvoid f();\r}", "interface I {\r\nvoid f();\r\n}\r\n"}};
    for (const auto& [before, after] : cases) {
        WriteFile(dir / "I.java", before);
        ProcessFile(dir / "I.java", "a", "v");
        EXPECT_EQ(ReadFile(dir / "I.java"), after);
    }
}

TEST(ProcessFile, MissingFileFailsAndIsNotCreated) {
    TTempDir dir;
    const std::string name = dir / "Gone.java";
    EXPECT_THROW(
        {
            try {
                ProcessFile(name, "a", "v");
            } catch (const EFOpenError& error) {
                EXPECT_EQ(std::string(error.what()), "Cannot open file " + name);
                throw;
            }
        },
        EFOpenError);
    EXPECT_EQ(test::ListFolder(dir.Path()), "");
}

TEST(ProcessFile, ReadOnlyFileFailsAndKeepsItsContent) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, "class A {\n}\n");
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    try {
        ProcessFile(name, "a", "v");
        ADD_FAILURE() << "the rewrite succeeded";
    } catch (const EFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + name);
    }
    EXPECT_EQ(ReadFile(name), "class A {\n}\n");
}

// Kept line ends write a file only when its bytes change: a read-only file with nothing to
// comment is left alone (and still taken on), while the default form saves it and fails.
TEST(ProcessFile, KeptLineEndsWriteOnlyWhatChanges) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, "// nothing\n");
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    TRewrittenFiles rewritten;
    TFileRewriter kept("a", "v", TCommentMode::Default, TLineEndMode::Keep);
    TFileRewriter crLf("a", "v", TCommentMode::Default, TLineEndMode::CrLf);
    ProcessFile(name, kept, &rewritten);
    EXPECT_EQ(ReadFile(name), "// nothing\n");
    EXPECT_THROW(ProcessFile(name, "a", "v"), EFileError);
    // Taken on: a further name of it is passed over.
    EXPECT_EQ(DiffFile(name, "A.java", crLf, &rewritten).diff, "");
    // A file that changes gets whole lines and keeps its own line ends.
    WriteFile(dir / "B.java", "class B {\n}\n");
    ProcessFile(dir / "B.java", kept);
    EXPECT_EQ(ReadFile(dir / "B.java"),
              "/**\n * \n * \n * @author a\n * @version v\n */\nclass B {\n}\n");
}

#ifndef _WIN32

const std::string kSource = "class A {\n}\n";

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

struct TNamesCase {
    const char* what;
    // How each further name leads to A.java: 'h' a hard link, 's' a symbolic link.
    const char* links;
};

class OneFileUnderSeveralNames : public ::testing::TestWithParam<TNamesCase> {};

// The file is rewritten once, whichever name comes first; the others are passed over without
// a failure.
TEST_P(OneFileUnderSeveralNames, IsRewrittenOnce) {
    TTempDir dir;
    WriteFile(dir / "A.java", kSource);
    std::vector<std::string> names{dir / "A.java"};
    for (const char* kind = GetParam().links; *kind != '\0'; ++kind) {
        const std::string name = dir / ("N" + std::to_string(names.size()) + ".java");
        ASSERT_EQ(*kind == 'h' ? ::link((dir / "A.java").c_str(), name.c_str())
                               : ::symlink("A.java", name.c_str()),
                  0);
        names.push_back(name);
    }
    for (const bool linksFirst : {false, true}) {
        WriteFile(dir / "A.java", kSource);
        TRewrittenFiles rewritten;
        TFileRewriter rewriter("a", "v", TCommentMode::Default, TLineEndMode::CrLf);
        for (std::size_t i = 0; i < names.size(); ++i) {
            ProcessFile(names[linksFirst ? names.size() - 1 - i : i], rewriter, &rewritten);
        }
        EXPECT_EQ(Count(ReadFile(dir / "A.java"), "@author"), 1u) << "links first " << linksFirst;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OneFileUnderSeveralNames,
                         ::testing::Values(TNamesCase{"hard and symbolic link", "hs"},
                                           TNamesCase{"two symbolic links", "ss"}),
                         test::TCaseName{});

// Runs an action once, right after the read that finds the end of a file: between the read and
// the save of a rewrite.
class TAfterRead : public TPosixCalls {
public:
    explicit TAfterRead(std::function<void()> action) : action_(std::move(action)) {}
    ssize_t Read(int fd, void* buffer, size_t size) override {
        const ssize_t got = TPosixCalls::Read(fd, buffer, size);
        if (got == 0 && action_) {
            std::exchange(action_, nullptr)();
        }
        return got;
    }

private:
    std::function<void()> action_;
};

struct TChangeCase {
    const char* what;
    // Changes A.java; outside is a file outside the tree.
    void (*change)(const std::string& name, const std::string& outside);
    // What A.java then holds ("" for no file at all), what outside holds.
    std::string after;
    bool inPlace; // the file has a second name, B.java
    // The save's moment the change comes at; none for right after the read.
    std::optional<TSaveMoment> moment = std::nullopt;
};

void SwapForALinkOutside(const std::string& name, const std::string& outside) {
    const std::string link = name + ".new";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    ASSERT_EQ(::rename(link.c_str(), name.c_str()), 0);
}
void Append(const std::string& name, const std::string&) {
    WriteFile(name, kSource + "// more\n");
}
// The name of a file whose append had to wait for the save to let go of it.
std::string appendLater;

// Appends a line; an open that would wait for the save (the save's lease makes it wait, and it
// runs on the save's own thread) is made again once the save is over.
void AppendLine(const std::string& name, const std::string&) {
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_APPEND | (appendLater.empty() ? O_NONBLOCK : 0));
    if (fd < 0 && errno == EWOULDBLOCK) {
        appendLater = name;
        return;
    }
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "// more\n", 8), 8);
    ::close(fd);
}
void ReplaceByAFifo(const std::string& name, const std::string&) {
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
}
void Delete(const std::string& name, const std::string&) {
    ASSERT_EQ(::unlink(name.c_str()), 0);
}

class ChangedDuringTheRewrite : public ::testing::TestWithParam<TChangeCase> {};

// The change a test makes at a moment of the save, once.
std::function<void()> atMoment;
TSaveMoment changeMoment{};

void ChangeAtMoment(TSaveMoment moment, const std::string&) {
    if (moment == changeMoment && atMoment) {
        std::exchange(atMoment, nullptr)();
    }
}

// Nothing is written anywhere: not the file, not the file outside, no file beside them.
TEST_P(ChangedDuringTheRewrite, FailsAndWritesNothing) {
    const TChangeCase& change = GetParam();
    TTempDir dir;
    TTempDir elsewhere;
    const std::string name = dir / "A.java";
    const std::string outside = elsewhere / "Outside.java";
    WriteFile(name, kSource);
    WriteFile(outside, "class Outside {\n}\n");
    if (change.inPlace) {
        ASSERT_EQ(::link(name.c_str(), (dir / "B.java").c_str()), 0);
    }
    {
        const auto act = [&] { change.change(name, outside); };
        TAfterRead changing(change.moment ? std::function<void()>() : act);
        TScopedPosixCalls scope(changing);
        if (change.moment) {
            changeMoment = *change.moment;
            atMoment = act;
            SetSaveMomentHook(ChangeAtMoment);
        }
        try {
            ProcessFile(name, "a", "v");
            ADD_FAILURE() << "the rewrite succeeded";
        } catch (const EFChangedError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "File changed while it was being rewritten: " + name);
            EXPECT_EQ(error.FileName(), name);
        }
        SetSaveMomentHook(nullptr);
        EXPECT_FALSE(atMoment) << "no such moment";
    }
    if (!appendLater.empty()) {
        AppendLine(name, outside);
        appendLater.clear();
    }
    struct stat info {};
    if (change.after.empty()) {
        EXPECT_TRUE(::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode));
    } else {
        EXPECT_EQ(ReadFile(name), change.after);
    }
    EXPECT_EQ(ReadFile(outside), "class Outside {\n}\n");
    if (change.inPlace) {
        EXPECT_EQ(Count(ReadFile(dir / "B.java"), "@author"), 0u);
    }
    EXPECT_EQ(test::SaveHelperFiles(dir.Path()), std::vector<std::string>{});
}

const std::string kAppended = kSource + "// more\n";
const std::string kOutside = "class Outside {\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedDuringTheRewrite,
    ::testing::Values(
        TChangeCase{"swapped for a link outside", SwapForALinkOutside, kOutside, false},
        TChangeCase{"appended to", Append, kAppended, false},
        TChangeCase{"replaced by a FIFO", ReplaceByAFifo, "", false},
        TChangeCase{"deleted", Delete, "", false},
        TChangeCase{"linked swapped for a link outside", SwapForALinkOutside, kOutside, true},
        TChangeCase{"linked appended to", Append, kAppended, true},
        TChangeCase{"linked replaced by a FIFO", ReplaceByAFifo, "", true},
        TChangeCase{"linked deleted", Delete, "", true},
        TChangeCase{"appended to before the replace", AppendLine, kAppended, false,
                    TSaveMoment::BeforeReplace},
        TChangeCase{"linked appended to during the write in place", AppendLine, kAppended, true,
                    TSaveMoment::DuringInPlaceWrite}),
    test::TCaseName{});

#if !defined(__SANITIZE_ADDRESS__)
// A file that claims a size no memory holds.
TEST(ProcessFile, TextBeyondMemoryFailsNamingTheFile) {
    if (ReadFile("/proc/sys/vm/overcommit_memory").starts_with("1")) {
        GTEST_SKIP() << "the system grants any allocation (vm.overcommit_memory = 1)";
    }
    class THugeFile : public TPosixCalls {
    public:
        int Fstat(int fd, struct stat* info) override {
            const int result = TPosixCalls::Fstat(fd, info);
            info->st_size = off_t{1} << 46;
            return result;
        }
    };
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, kSource);
    THugeFile huge;
    TScopedPosixCalls scope(huge);
    try {
        ProcessFile(name, "a", "v");
        ADD_FAILURE() << "the rewrite succeeded";
    } catch (const EOutOfMemory& error) {
        EXPECT_EQ(std::string(error.what()), "Not enough memory for file " + name);
    }
}
#endif

#endif

} // namespace
} // namespace quillmark
