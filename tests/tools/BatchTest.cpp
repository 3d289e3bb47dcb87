// quillmark-batch end to end: the real program on a small tree.
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WindowPass.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace quillmark {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::RunProgramOnTerminal;
using test::TTempDir;
using test::WindowPass;
using test::WriteFile;

const std::string kProgram = QUILLMARK_BATCH;
// Public and protected, so that precise mode documents both at its default level.
const std::string kClass = "public class A {\nprotected int x;\n}\n";
const std::string kTryHelp = "Try 'quillmark-batch --help'.\n";

std::string Commented(const std::string& author, const std::string& version) {
    return "/**\r\n * \r\n * \r\n * @author " + author + "\r\n * @version " + version +
           "\r\n */\r\npublic class A {\r\n\r\n    /**\r\n     * \r\n     */\r\nprotected int "
           "x;\r\n}\r\n";
}

// A tree of three Java files and one other file, in run order B, Z, sub/C.
class Batch : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(dir / "sub");
        for (const char* name : {"Z.java", "B.java", "sub/C.java", "notes.txt"}) {
            WriteFile(dir / name, kClass);
        }
    }
    TTempDir dir;
};

TEST_F(Batch, RewritesTheTreeAndSaysSo) {
    const auto result = RunProgram(
        kProgram, WindowPass({"--yes", "--author", "Ann", "--doc-version", "2", dir.Path()}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"B.java", "Z.java", "sub/C.java"}) {
        EXPECT_EQ(ReadFile(dir / name), Commented("Ann", "2")) << name;
    }
    EXPECT_EQ(ReadFile(dir / "notes.txt"), kClass);
    EXPECT_EQ(result.err, "3 files changed\n");
    EXPECT_EQ(result.out, "");
}

// The defaults are precise mode down to protected members, each file's own line ends, and the
// window's texts.
TEST_F(Batch, DefaultsAndTypeMask) {
    WriteFile(dir / "notes.txt", "public class A {\nprotected int x;\nint y;\n}\n");
    const auto result = RunProgram(
        kProgram, {"--yes", "--quiet", "--author", "Vorlenko", "--type", "*.txt", dir.Path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "notes.txt"), "/**\n *\n * @author Vorlenko\n * @version 0.1.0\n */\n"
                                           "public class A {\n/**\n *\n */\nprotected int x;\n"
                                           "int y;\n}\n");
    EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
}

TEST_F(Batch, ListPrintsTheRunOrderAndTouchesNothing) {
    // Precise mode lists every file it would look at, also those it then could not read.
    WriteFile(dir / "Z.java", "class Z {\n");
    for (const std::vector<std::string>& mode : {std::vector<std::string>{},
                                                 {"--careful"},
                                                 {"--precise"},
                                                 {"--precise", "--level", "public"}}) {
        std::vector<std::string> arguments = mode;
        arguments.insert(arguments.end(), {"--list", dir.Path()});
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, dir / "B.java\n" + dir / "Z.java\n" + dir / "sub/C.java\n");
        EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
    }
}

TEST_F(Batch, CarefulRunSaysWhatItLeftOutAndWhy) {
    // B's class has its doc comment already; in Z a comment holds a field and a half.
    WriteFile(dir / "B.java", "/** B. */\nclass A {\nint x;\n}\n");
    WriteFile(dir / "Z.java", "class A {\n/* int x;\nint y; */\n}\n");
    const auto result = RunProgram(kProgram, {"--yes", "--careful", "--line-ends", "crlf",
                                              "--author", "Ann", "--doc-version", "2", dir.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string header = "/**\r\n * \r\n * \r\n * @author Ann\r\n * @version 2\r\n */\r\n";
    const std::string field = "\r\n    /**\r\n     * \r\n     */\r\n";
    EXPECT_EQ(ReadFile(dir / "B.java"), "/** B. */\r\nclass A {\r\n" + field + "int x;\r\n}\r\n");
    EXPECT_EQ(ReadFile(dir / "Z.java"),
              header + "class A {\r\n" + field + "/* int x;\r\nint y; */\r\n}\r\n");
    EXPECT_EQ(ReadFile(dir / "sub/C.java"), Commented("Ann", "2"));
    EXPECT_EQ(result.err, "3 files changed; 2 comments left out (1 inside comments or strings, 1 "
                          "already documented)\n");
}

TEST_F(Batch, CarefulAndPreciseRefuseAnAuthorOrVersionThatWouldEndTheComment) {
    const std::vector<std::vector<std::string>> refused = {{"--author", "Ann */ B"},
                                                           {"--doc-version", "*/"}};
    // The pass is named whether an option chose it or it is the default.
    for (const auto& [mode, pass] : {std::pair<std::string, std::string>{"--careful", "careful"},
                                     {"--precise", "precise"},
                                     {"--yes", "precise"}}) {
        for (const auto& texts : refused) {
            for (const char* action : {"--yes", "--diff"}) {
                std::vector<std::string> arguments = {mode, action, dir.Path()};
                arguments.insert(arguments.begin(), texts.begin(), texts.end());
                const auto result = RunProgram(kProgram, arguments);
                EXPECT_EQ(result.exitCode, 2) << mode << texts[0] << action;
                EXPECT_EQ(result.err, "quillmark-batch: " + pass +
                                          " mode takes no author or version that holds \"*/\" "
                                          "(it would end the class comment early)\n" +
                                          kTryHelp);
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
            }
        }
    }
    // Without either it goes in as it is.
    const auto result =
        RunProgram(kProgram, WindowPass({"--yes", "--quiet", "--author", "Ann */ B", dir.Path()}));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "B.java"), Commented("Ann */ B", "0.1.0"));
}

TEST_F(Batch, WithoutATerminalToAskItRefuses) {
    const auto result = RunProgram(kProgram, {dir.Path()}, "y\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--yes"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
}

TEST_F(Batch, AsksOnATerminal) {
    struct {
        const char* answer;
        int exitCode;
        bool rewritten;
    } const cases[] = {{"  YeS \n", 0, true}, {"y\n", 0, true},
                       {"n\n", 1, false},     {"\n", 1, false},
                       {"yess\n", 1, false},  {"\x04", 1, false}}; // end of input
    for (const auto& c : cases) {
        TTempDir tree;
        WriteFile(tree / "A.java", kClass);
        const auto result = RunProgramOnTerminal(kProgram, {"--quiet", tree.Path()}, c.answer);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.answer << result.out;
        EXPECT_NE(result.out.find("All files will be replaced. Continue? [y/N]"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(tree / "A.java") != kClass, c.rewritten) << c.answer;
    }
    // At the end of input no typed line end closes the question's line: the program does.
    TTempDir tree;
    WriteFile(tree / "A.java", kClass);
    const auto ended = RunProgramOnTerminal(kProgram, {tree.Path()}, "\x04");
    EXPECT_NE(ended.out.find("[y/N] \r\nquillmark-batch: Nothing done.\r\n"), std::string::npos)
        << ended.out;
}

// A file in the middle of the run that cannot be read is named with the system's reason; the
// run goes on with the rest and fails at the end with the count, or with --stop-on-error stops
// there. The program runs unprivileged, so that the file's mode counts.
TEST_F(Batch, AFailureInTheMiddleIsNamedAndTheRestRewritten) {
    struct {
        std::vector<std::string> options;
        std::string summary;
        bool restRewritten;
    } const cases[] = {
        {{}, "2 files changed; 1 file failed.\n", true},
        {{"--stop-on-error"}, "1 file changed; 2 files left untouched.\n", false},
    };
    for (const auto& c : cases) {
        TTempDir tree;
        std::filesystem::create_directory(tree / "sub");
        for (const char* name : {"B.java", "Z.java", "sub/C.java"}) {
            WriteFile(tree / name, kClass);
            ASSERT_EQ(::chmod((tree / name).c_str(), 0666), 0);
        }
        for (const std::string& folder : {tree.Path(), tree / "sub"}) {
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        }
        ASSERT_EQ(::chmod((tree / "Z.java").c_str(), 0), 0);
        std::vector<std::string> arguments = WindowPass({"--yes", "--quiet", "--jobs", "1"});
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(tree.Path());
        const auto result = test::RunProgramUnprivileged(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err,
                  "quillmark-batch: " + tree / "Z.java" + ": Permission denied\n" + c.summary);
        EXPECT_EQ(ReadFile(tree / "B.java"), Commented("Vorlenko", "0.1.0"));
        EXPECT_EQ(ReadFile(tree / "Z.java"), kClass);
        EXPECT_EQ(ReadFile(tree / "sub/C.java") == Commented("Vorlenko", "0.1.0"), c.restRewritten);
    }
}

TEST_F(Batch, AFolderWithoutMatchingFilesIsAnEmptyRun) {
    const auto result = RunProgram(kProgram, {"--yes", "--type", "*.none", dir.Path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "No files to process.\n");
}

// A folder the user may not read or search is named with the reason, the rest of the tree is
// done, and the run fails, whether it rewrites, lists or shows the diff; an unreadable root the
// same.
TEST_F(Batch, FoldersThatCannotBeReadAreNamedAndFailTheRun) {
    std::filesystem::create_directory(dir / "secret");
    std::filesystem::create_directory(dir / "peek");
    WriteFile(dir / "secret/S.java", kClass);
    WriteFile(dir / "peek/P.java", kClass);
    ASSERT_EQ(::chmod((dir / "secret").c_str(), 0), 0);
    ASSERT_EQ(::chmod((dir / "peek").c_str(), 0644), 0);
    // Everything else may be rewritten by anyone.
    for (const char* name : {"", "/sub"}) {
        ASSERT_EQ(::chmod((dir.Path() + name).c_str(), 0777), 0);
    }
    for (const char* name : {"B.java", "Z.java", "sub/C.java"}) {
        ASSERT_EQ(::chmod((dir / name).c_str(), 0666), 0);
    }
    if (test::RunProgramUnprivileged(kProgram, {"--list", dir / "sub"}).exitCode != 0) {
        GTEST_SKIP() << "the user nobody cannot reach the temporary folder " << dir.Path();
    }
    const std::string named = "quillmark-batch: " + dir / "peek" + ": Permission denied\n" +
                              "quillmark-batch: " + dir / "secret" + ": Permission denied\n";
    const auto listed = test::RunProgramUnprivileged(kProgram, {"--list", dir.Path()});
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(listed.out, dir / "B.java\n" + dir / "Z.java\n" + dir / "sub/C.java\n");
    EXPECT_EQ(listed.err, named);
    const auto diff = test::RunProgramUnprivileged(kProgram, {"--diff", dir.Path()});
    EXPECT_EQ(diff.exitCode, 1);
    EXPECT_NE(diff.out.find("+++ b/sub/C.java"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.err, named);
    const auto rewritten = test::RunProgramUnprivileged(kProgram, {"--yes", "--quiet", dir.Path()});
    EXPECT_EQ(rewritten.exitCode, 1);
    EXPECT_EQ(rewritten.err, named);
    const auto told = test::RunProgramUnprivileged(kProgram, {"--yes", dir.Path()});
    EXPECT_EQ(told.exitCode, 1);
    // After the progress, before the summary.
    EXPECT_TRUE(told.err.ends_with(named +
                                   "0 files changed, 3 already documented; 0 comments added; "
                                   "2 folders could not be read\n"))
        << told.err;
    EXPECT_NE(ReadFile(dir / "sub/C.java"), kClass);

    ASSERT_EQ(::chmod(dir.Path().c_str(), 0), 0);
    const auto root = test::RunProgramUnprivileged(kProgram, {"--yes", dir.Path()});
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    EXPECT_EQ(root.exitCode, 1);
    EXPECT_EQ(root.err,
              "quillmark-batch: " + dir.Path() +
                  ": Permission denied\nNo files to process; 1 folder could not be read.\n");
}

// A root written with trailing separators is the folder before them.
TEST_F(Batch, ARootWithTrailingSeparatorsIsTheFolder) {
    const auto listed = RunProgram(kProgram, {"--list", dir.Path() + "//"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, dir / "B.java\n" + dir / "Z.java\n" + dir / "sub/C.java\n");
}

// A chain of folders "d", each in the one before, far deeper than the longest path, with one
// file at the bottom: made and removed through descriptors, one step at a time.
class TDeepChain {
public:
    TDeepChain(const std::string& base, int depth, const std::string& file, std::string_view text)
        : FDepth(depth), FFile(file) {
        FBottom = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < depth && FBottom >= 0; ++level) {
            const int next = ::mkdirat(FBottom, "d", 0755) == 0
                                 ? ::openat(FBottom, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                 : -1;
            ::close(FBottom);
            FBottom = next;
            FMade = level + 1;
        }
        const int fd = FBottom >= 0 ? ::openat(FBottom, file.c_str(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                                    : -1;
        FReady =
            fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~TDeepChain() {
        if (FBottom < 0) {
            return;
        }
        ::unlinkat(FBottom, FFile.c_str(), 0);
        for (int level = 0; level < FMade; ++level) {
            const int parent = ::openat(FBottom, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(FBottom);
            FBottom = parent;
            if (parent < 0 || ::unlinkat(parent, "d", AT_REMOVEDIR) != 0) {
                break;
            }
        }
        if (FBottom >= 0) {
            ::close(FBottom);
        }
    }
    TDeepChain(const TDeepChain&) = delete;
    TDeepChain& operator=(const TDeepChain&) = delete;

    bool Ready() const { return FReady && FMade == FDepth; }
    // The bottom file's bytes.
    std::string Bottom() const {
        std::string text;
        const int fd = ::openat(FBottom, FFile.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t got; fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return text;
    }

private:
    int FDepth;
    std::string FFile;
    int FBottom = -1;
    int FMade = 0;
    bool FReady = false;
};

// A folder on a memory file system where there is one (a disk's journal makes tens of
// thousands of folders slow to make and remove), otherwise in the usual temporary folder;
// removed with what is left in it.
class TFastFolder {
public:
    TFastFolder() {
        std::string pattern = "/dev/shm/quillmark-test-XXXXXX";
        if (::access("/dev/shm", W_OK) == 0 && ::mkdtemp(pattern.data()) != nullptr) {
            FPath = pattern;
        } else {
            FFallback = std::make_unique<TTempDir>();
            FPath = FFallback->Path();
        }
    }
    ~TFastFolder() {
        if (!FFallback) {
            std::error_code ignored;
            std::filesystem::remove_all(FPath, ignored);
        }
    }
    TFastFolder(const TFastFolder&) = delete;
    TFastFolder& operator=(const TFastFolder&) = delete;

    const std::string& Path() const { return FPath; }
    std::string operator/(std::string_view name) const { return FPath + "/" + std::string(name); }

private:
    std::unique_ptr<TTempDir> FFallback;
    std::string FPath;
};

// A tree far deeper than a walk that recursed could go is walked in the usual order and its
// deepest file rewritten.
TEST(BatchDeepTree, EightyThousandFoldersDeepIsListedAndRewritten) {
    constexpr int kDepth = 80000;
    const TFastFolder dir;
    WriteFile(dir / "B.java", kClass);
    std::filesystem::create_directory(dir / "e");
    WriteFile(dir / "e/E.java", kClass);
    const TDeepChain chain(dir.Path(), kDepth, "Deep.java", kClass);
    if (!chain.Ready()) {
        GTEST_SKIP() << "this file system cannot hold a chain of " << kDepth << " folders";
    }
    std::string deep = dir.Path();
    for (int level = 0; level < kDepth; ++level) {
        deep += "/d";
    }
    const auto listed = RunProgram(kProgram, {"--list", dir.Path()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_TRUE(listed.out == dir / "B.java\n" + deep + "/Deep.java\n" + dir / "e/E.java\n")
        << listed.out.size() << " bytes listed";
    const auto rewritten = RunProgram(kProgram, {"--yes", "--quiet", dir.Path()});
    EXPECT_EQ(rewritten.exitCode, 0) << rewritten.err;
    EXPECT_EQ(chain.Bottom(), ReadFile(dir / "B.java"));
    EXPECT_NE(chain.Bottom(), kClass);
}

// An operand that names nothing is refused, with the system's reason, before anything is asked
// or listed.
TEST_F(Batch, AnOperandThatNamesNothingIsRefused) {
    for (const std::string& root :
         {std::string("relative/root"), std::string(""), dir / "missing", dir / "sub/C.java/x"}) {
        for (const std::vector<std::string>& options :
             {std::vector<std::string>{}, {"--list"}, {"--yes"}}) {
            std::vector<std::string> arguments = options;
            arguments.push_back(root);
            const auto result = RunProgramOnTerminal(kProgram, arguments, "y\n");
            EXPECT_EQ(result.exitCode, 2) << root;
            // Nothing was asked.
            EXPECT_EQ(result.out,
                      "quillmark-batch: " + root + ": " +
                          (root.ends_with("/x") ? "Not a directory" : "No such file or directory") +
                          "\r\n");
        }
    }
    EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
}

// "--author=" and the like give an empty text and leave the next argument alone.
TEST_F(Batch, AnEmptyOptionValueIsAValue) {
    const auto listed = RunProgram(kProgram, {"--author=", "--list", dir.Path()});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, dir / "B.java\n" + dir / "Z.java\n" + dir / "sub/C.java\n");
    EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
    struct {
        std::vector<std::string> options;
        const char* author;
        const char* version;
    } const cases[] = {
        {{"--author="}, "", "0.1.0"},
        {{"--author", ""}, "", "0.1.0"},
        {{"--author", "Vorlenko", "--doc-version="}, "Vorlenko", ""},
        {{"--author=", "--doc-version="}, "", ""},
        {{"--author==", "--doc-version=--list"}, "=", "--list"},
    };
    for (const auto& c : cases) {
        TTempDir tree;
        WriteFile(tree / "A.java", kClass);
        std::vector<std::string> arguments = WindowPass({"--yes", "--quiet"});
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(tree.Path());
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 0) << c.options[0] << result.err;
        EXPECT_EQ(ReadFile(tree / "A.java"), Commented(c.author, c.version)) << c.options[0];
    }
}

TEST_F(Batch, AMaskMustNameFiles) {
    struct {
        const char* type;
        const char* err;
    } const cases[] = {
        {"--type=", "quillmark-batch: --type gives an empty mask\n"},
        {"Java ()", "quillmark-batch: --type gives an empty mask\n"},
        {" \t ", "quillmark-batch: --type gives an empty mask\n"},
        {"Java ( )", "quillmark-batch: --type gives an empty mask\n"},
        {"../*.java", "quillmark-batch: --type: a mask names files, not folders: ../*.java\n"},
        {"Java (sub/*.java)",
         "quillmark-batch: --type: a mask names files, not folders: sub/*.java\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--yes", dir.Path()};
        if (std::string(c.type) == "--type=") {
            arguments.insert(arguments.begin(), c.type);
        } else {
            arguments.insert(arguments.begin(), {"--type", c.type});
        }
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 2) << c.type;
        EXPECT_EQ(result.err, std::string(c.err) + "Try 'quillmark-batch --help'.\n") << c.type;
        EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
    }
}

// What --help, --version, --list, --diff and a filter of standard input print must arrive, or
// the program says it did not, and why.
TEST_F(Batch, OutputThatCannotBeWrittenIsAFailure) {
    for (const auto& [into, reason] :
         {std::pair<const char*, const char*>{">/dev/full", "No space left on device"},
          {">&-", "Bad file descriptor"}}) {
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                          {"--version"},
                                                          {"--list", dir.Path()},
                                                          {"--diff", dir.Path()},
                                                          {"-"}}) {
            std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" " + std::string(into),
                                              kProgram};
            shell.insert(shell.end(), arguments.begin(), arguments.end());
            const auto result = RunProgram("/bin/sh", shell, kClass);
            EXPECT_EQ(result.exitCode, 1) << into << " " << arguments[0];
            EXPECT_EQ(result.err,
                      std::string("quillmark-batch: cannot write to standard output: ") + reason +
                          "\n")
                << into << " " << arguments[0];
        }
    }
}

TEST(BatchCommandLine, WrongCommandLinesAreRefused) {
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--bogus", "/tmp"}, {"--diff", "--list", "/tmp"}, {"--author"}};
    for (const auto& arguments : wrong) {
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.ends_with(kTryHelp)) << result.err;
    }
    // A number of jobs is a whole number of at least 1: one line says so, then where to look.
    for (const char* jobs : {"0", "00", "x", "-1", "1.5", "2x", "", "99999999999"}) {
        const auto result = RunProgram(kProgram, {"--yes", "--jobs", jobs, "/tmp"});
        EXPECT_EQ(result.exitCode, 2) << jobs;
        EXPECT_TRUE(result.err.starts_with("quillmark-batch: ")) << result.err;
        EXPECT_NE(result.err.find("--jobs"), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
        EXPECT_TRUE(result.err.ends_with(kTryHelp)) << result.err;
    }
    EXPECT_EQ(RunProgram(kProgram, {"-j", "99999999999", "/tmp"}).err,
              "quillmark-batch: --jobs: 99999999999 is too large (at most 2147483647)\n" +
                  kTryHelp);
    EXPECT_EQ(RunProgram(kProgram, {"--jobs=3", "--list", "/tmp"}).exitCode, 0);
    // One pass at a time, a level only in precise mode, and each value one of its words (an
    // empty one too: it never takes the next argument). Each refusal is one line, then where to
    // look.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"--precise", "--careful"}, "--careful excludes --precise"},
        {{"--careful", "--precise"}, "--careful excludes --precise"},
        {{"--precise", "--level", "friends"},
         "--level: friends not in {public,protected,package,private}"},
        {{"--precise", "--level", "Public"},
         "--level: Public not in {public,protected,package,private}"},
        {{"--mode", "careful", "--level", "public"}, "--level requires precise mode"},
        {{"--careful", "--level", "public"}, "--level requires precise mode"},
        {{"--mode", "classic", "--include-generated"}, "--include-generated requires precise mode"},
        {{"--mode", "careful", "--careful"}, "--mode excludes --careful"},
        {{"--mode", "fancy"}, "--mode: fancy not in {precise,careful,classic}"},
        {{"--level="}, "--level:  not in {public,protected,package,private}"},
        {{"--line-ends", "lf"}, "--line-ends: lf not in {keep,crlf}"},
        {{"--line-ends=crlf", "--keep-line-ends"}, "--line-ends excludes --keep-line-ends"},
        {{"--color=sometimes", "--diff"}, "--color: sometimes not in {auto,always,never}"},
        {{"--check"}, "--list excludes --check"},
        // An option last, without its value: the value as the help names it.
        {{"-j"}, "--jobs needs a value: --jobs N"},
        {{"--stdin-filepath"}, "--stdin-filepath needs a value: --stdin-filepath NAME"},
        {{"--mode"}, "--mode needs a value: --mode MODE"}};
    // Unknown options are told as such, in the order given, also when no PATH follows them.
    for (const auto& [arguments, unexpected] :
         {std::pair<std::vector<std::string>, std::string>{{"-V"}, "argument was not expected: -V"},
          {{"--bogus", "/tmp"}, "argument was not expected: --bogus"},
          {{"-V", "-x", "/tmp"}, "arguments were not expected: -V -x"}}) {
        EXPECT_EQ(RunProgram(kProgram, arguments).err,
                  "quillmark-batch: The following " + unexpected + "\n" + kTryHelp);
    }
    for (const auto& [options, refusal] : refusals) {
        std::vector<std::string> arguments = {"--list", "/tmp"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 2) << refusal;
        EXPECT_EQ(result.err, "quillmark-batch: " + refusal + "\n" + kTryHelp);
        EXPECT_EQ(result.out, "");
    }
    const auto version = RunProgram(kProgram, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quillmark-batch 1.0.0.0\n");
    EXPECT_EQ(RunProgram(kProgram, {"--help"}).exitCode, 0);
}

// Help as a terminal user reads it: at most 80 columns when not on a terminal, no markers of
// types or defaults, examples and the exit codes.
TEST(BatchCommandLine, HelpFitsTheWidthAndListsTheExitCodes) {
    const auto help = RunProgram(kProgram, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    std::size_t widest = 0;
    for (std::size_t from = 0; from < help.out.size();) {
        const std::size_t end = help.out.find('\n', from);
        widest = std::max(widest, end - from);
        from = end + 1;
    }
    EXPECT_LE(widest, 80u) << help.out;
    for (const char* marker : {"INT:", "TEXT:", ":N", "=2", "REQUIRED", "Excludes", "Needs"}) {
        EXPECT_EQ(help.out.find(marker), std::string::npos) << marker << "\n" << help.out;
    }
    for (const char* part : {"-j,--jobs N", "-n,--list", "-y,--yes", "-q,--quiet",
                             "--exclude PATTERN ", "--stdin-filepath NAME ",
                             "Examples:", "--mode classic --line-ends crlf", "Exit codes:\n  0 "}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    }
    EXPECT_EQ(help.out, RunProgram(kProgram, {"-h"}).out);
}

// --list, --diff and --help into a pipe whose reader has gone: the output fails, the program
// does not die of the signal, says nothing (as a user of "| head" expects) and exits 1.
TEST_F(Batch, AClosedPipeEndsTheOutputQuietly) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--list", dir.Path()},
          {"--diff", dir.Path()},
          {"--check", dir.Path()},
          {"--help"}}) {
        SCOPED_TRACE(arguments[0]);
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        ::close(pipe[0]);
        const std::string err = dir / "err";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            ::dup2(pipe[1], STDOUT_FILENO);
            const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(errFile, STDERR_FILENO);
            std::vector<char*> argv = {const_cast<char*>(kProgram.c_str())};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(ReadFile(err), "");
    }
}

// --diff colours its lines as git does on a terminal (auto) or always; never, or into a pipe,
// the bytes are the plain diff.
TEST_F(Batch, DiffColoursOnATerminalOrWhenAsked) {
    const auto plain = RunProgram(kProgram, {"--diff", dir.Path()});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.find('\033'), std::string::npos);
    EXPECT_EQ(RunProgram(kProgram, {"--diff", "--color=never", dir.Path()}).out, plain.out);
    const auto always = RunProgram(kProgram, {"--diff", "--color=always", dir.Path()});
    EXPECT_TRUE(always.out.starts_with("\033[1m--- a/B.java\033[m\n\033[1m+++ b/B.java\033[m\n"
                                       "\033[36m@@ "))
        << always.out;
    EXPECT_NE(always.out.find("\n\033[32m+/**\033[m\n"), std::string::npos) << always.out;
    const auto terminal = RunProgramOnTerminal(kProgram, {"--diff", dir.Path()}, "");
    EXPECT_NE(terminal.out.find("\033[32m+/**\033[m\r\n"), std::string::npos) << terminal.out;
    // NO_COLOR turns auto off, even on a terminal; --color=always still colours.
    ASSERT_EQ(::setenv("NO_COLOR", "1", 1), 0);
    const auto noColour = RunProgramOnTerminal(kProgram, {"--diff", dir.Path()}, "");
    const auto asked = RunProgramOnTerminal(kProgram, {"--diff", "--color=always", dir.Path()}, "");
    ::unsetenv("NO_COLOR");
    EXPECT_EQ(noColour.out.find('\033'), std::string::npos) << noColour.out;
    EXPECT_NE(asked.out.find("\033[32m+/**\033[m\r\n"), std::string::npos) << asked.out;
}

TEST(BatchCommandLine, ArgumentBytesStayBytes) {
    TTempDir dir;
    const std::string folder = dir / "\xE9t\xE9"; // Latin-1, not valid UTF-8
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/A.java", kClass);
    const auto result =
        RunProgram(kProgram, WindowPass({"--yes", "--quiet", "--author", "Jos\xE9", folder}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(folder + "/A.java"), Commented("Jos\xE9", "0.1.0"));
}

// A tree of kFiles files of different texts, F01.java first, laid down afresh for each run.
class BatchJobs : public ::testing::Test {
protected:
    static constexpr int kFiles = 40;

    static std::string Text(int i) {
        std::string text = "class C" + std::to_string(i) + " {\n";
        for (int member = 0; member < i % 7; ++member) {
            text += "int f" + std::to_string(member) + ";\nvoid m(int a, long b) throws E {\n}\n";
        }
        return text + "}\n";
    }
    std::string Name(int i) const {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "F%02d.java", i);
        return *tree / buffer;
    }
    void LayDown() {
        tree = std::make_unique<TTempDir>();
        for (int i = 1; i <= kFiles; ++i) {
            WriteFile(Name(i), Text(i));
        }
    }
    std::unique_ptr<TTempDir> tree;
};

// Any number of jobs gives the same files, byte for byte, and the same summary.
TEST_F(BatchJobs, AnyNumberOfJobsGivesTheSameFilesAndLines) {
    std::vector<std::string> expected;
    for (const char* jobs : {"1", "2", "4"}) {
        SCOPED_TRACE(jobs);
        LayDown();
        const auto result =
            RunProgram(kProgram, WindowPass({"--yes", "--jobs", jobs, tree->Path()}));
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, std::to_string(kFiles) + " files changed\n");
        std::vector<std::string> texts;
        for (int i = 1; i <= kFiles; ++i) {
            texts.push_back(ReadFile(Name(i)));
        }
        if (expected.empty()) {
            expected = texts;
            EXPECT_NE(expected[0], Text(1));
        }
        EXPECT_EQ(texts, expected);
    }
}

// With several jobs and --stop-on-error a failure stops the claiming: every file before it in list
// order is rewritten, the summary counts exactly the files rewritten, and no file it calls
// untouched was changed.
TEST_F(BatchJobs, AFailureWithSeveralJobsCountsExactly) {
    constexpr int kReadOnly = kFiles / 2;
    for (const char* jobs : {"2", "4"}) {
        SCOPED_TRACE(jobs);
        LayDown();
        ASSERT_EQ(::chmod(Name(kReadOnly).c_str(), 0444), 0);
        const auto result = RunProgram(
            kProgram, WindowPass({"--yes", "--stop-on-error", "--jobs", jobs, tree->Path()}));
        EXPECT_EQ(result.exitCode, 1);
        int rewritten = 0;
        for (int i = 1; i <= kFiles; ++i) {
            const bool changed = ReadFile(Name(i)) != Text(i);
            if (i <= kReadOnly) {
                EXPECT_EQ(changed, i < kReadOnly) << i;
            }
            rewritten += changed ? 1 : 0;
        }
        // On a busy machine the other workers may have rewritten every other file before the
        // failure closes the claims: then one file is left untouched.
        const auto files = [](int n) { return std::to_string(n) + (n == 1 ? " file" : " files"); };
        const std::string summary =
            files(rewritten) + " changed; " + files(kFiles - rewritten) + " left untouched.\n";
        EXPECT_EQ(result.err,
                  "quillmark-batch: " + Name(kReadOnly) + ": Permission denied\n" + summary);
    }
}

} // namespace
} // namespace quillmark

namespace quillmark {
namespace {

// A tree of kFiles small files, F0001.java first, whose third one takes the pass a while.
class BatchStop : public ::testing::Test {
protected:
    static constexpr int kFiles = 3000;
    static constexpr int kSlow = 3;

    void SetUp() override {
        for (int i = 1; i <= kFiles; ++i) {
            WriteFile(Name(i), i == kSlow ? SlowText() : kClass);
        }
    }
    std::string Name(int i) const {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "F%04d.java", i);
        return dir / buffer;
    }
    // What -v prints once file i is saved: a run with one job is then at the next one.
    std::string Saved(int i) const { return "Changed " + Name(i) + "\n"; }
    static std::string SlowText() {
        std::string text;
        for (int i = 0; i < 2'000'000; ++i) {
            text += "a b c\n";
        }
        return text;
    }
    // The number of files the summary says were rewritten; checks that it tells the truth: that
    // many files whole in their new text (the first ones in list order, with one job), every
    // other file whole in its old one, nothing else left.
    int CheckStoppedRun(const test::TProcessResult& result, bool inListOrder = true) {
        const std::string stopped = "Stopped: ";
        const auto at = result.err.rfind(stopped);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no summary: " << result.err.substr(result.err.size() - 300);
            return -1;
        }
        const int done = std::atoi(result.err.c_str() + at + stopped.size());
        EXPECT_EQ(result.err.substr(at), stopped + std::to_string(done) + " of " +
                                             std::to_string(kFiles) + " files rewritten.\n");
        int rewritten = 0;
        for (int i = 1; i <= kFiles; ++i) {
            const std::string old = i == kSlow ? SlowText() : kClass;
            const std::string text = ReadFile(Name(i));
            const bool changed = text != old;
            rewritten += changed ? 1 : 0;
            if (inListOrder ? changed != (i <= done)
                            : changed && i != kSlow && text != Commented("Vorlenko", "0.1.0")) {
                ADD_FAILURE() << "file " << i << " of " << done << " rewritten";
                break;
            }
        }
        EXPECT_EQ(rewritten, done);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()),
                  kFiles);
        return done;
    }
    TTempDir dir;
};

// The first Ctrl+C stops the run after the file in work: the files before it are rewritten,
// none after it is touched.
TEST_F(BatchStop, FirstInterruptStopsAfterTheFileInWork) {
    const auto result = test::RunProgramSignalling(
        kProgram, WindowPass({"-v", "--yes", "--jobs", "1", dir.Path()}), {Saved(2)}, SIGINT);
    ASSERT_EQ(result.exitCode, 130) << result.err.substr(result.err.size() - 300);
    EXPECT_NE(result.err.find("Stopping after the file in work (Ctrl+C again to quit now)"),
              std::string::npos);
    const int done = CheckStoppedRun(result);
    EXPECT_GE(done, 2);
    EXPECT_LT(done, kFiles);
}

// The second Ctrl+C, TERM, HUP and QUIT end the run now. With one job that is in the middle of
// the slow file's pass: that file is not saved, and the summary counts the files before it.
// With several jobs the saves in work complete: no file is torn, no temporary file is left,
// and the summary counts exactly the files saved.
TEST_F(BatchStop, EndingSignalsQuitNowWithoutTearingAFile) {
    const std::string slowStarts = Saved(kSlow - 1);
    const std::string manyStarted = Saved(kSlow + 200);
    struct {
        const char* jobs;
        int signal;
        std::vector<std::string> triggers;
        int exitCode;
    } const cases[] = {
        {"1", SIGINT, {slowStarts, "Ctrl+C again"}, 130},
        {"1", SIGTERM, {slowStarts}, 143},
        {"1", SIGHUP, {slowStarts}, 129},
        {"1", SIGQUIT, {slowStarts}, 131},
        {"4", SIGINT, {manyStarted, "Ctrl+C again"}, 130},
        {"4", SIGTERM, {manyStarted}, 143},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + ", jobs " + c.jobs);
        const auto result = test::RunProgramSignalling(
            kProgram, WindowPass({"-v", "--yes", "--jobs", c.jobs, dir.Path()}), c.triggers,
            c.signal);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.substr(result.err.size() - 300);
        if (std::string(c.jobs) == "1") {
            EXPECT_EQ(CheckStoppedRun(result), kSlow - 1);
        } else {
            EXPECT_GT(CheckStoppedRun(result, false), 0);
        }
        SetUp();
    }
}

// TERM, HUP and QUIT count as the summary of a whole run does: on a tree already documented,
// where no file needs a save, the files passed over before the stop are done. The second file
// alone is left to document, so that -v tells when the slow third one is in work.
TEST_F(BatchStop, AStopOnADocumentedTreeCountsTheFilesDone) {
    const std::vector<std::string> careful = {"--careful", "--keep-line-ends", "--jobs", "1"};
    std::vector<std::string> first = careful;
    first.insert(first.end(), {"--yes", "--quiet", Name(1)});
    ASSERT_EQ(RunProgram(kProgram, first).exitCode, 0);
    const std::string documented = ReadFile(Name(1));
    ASSERT_NE(documented, kClass);
    for (int i = 2; i <= kFiles; ++i) {
        if (i != kSlow && i != kSlow - 1) {
            WriteFile(Name(i), documented);
        }
    }
    std::vector<std::string> run = careful;
    run.insert(run.end(), {"-v", "--yes", dir.Path()});
    const auto result = test::RunProgramSignalling(kProgram, run, {Saved(kSlow - 1)}, SIGTERM);
    EXPECT_EQ(result.exitCode, 143);
    EXPECT_TRUE(result.err.ends_with("Stopped: " + std::to_string(kSlow - 1) + " of " +
                                     std::to_string(kFiles) + " files rewritten.\n"))
        << result.err.substr(result.err.size() - 300);
}

// A request to end the program after a file failed names that file, which only the end of a
// whole run would otherwise tell, and the summary counts it.
TEST_F(BatchStop, EndingSignalsNameTheFilesThatFailed) {
    ASSERT_EQ(::chmod(Name(1).c_str(), 0444), 0);
    const auto result =
        test::RunProgramSignalling(kProgram, WindowPass({"-v", "--yes", "--jobs", "1", dir.Path()}),
                                   {Saved(kSlow - 1)}, SIGTERM);
    EXPECT_EQ(result.exitCode, 143);
    EXPECT_NE(result.err.find("quillmark-batch: " + Name(1) + ": Permission denied\n"),
              std::string::npos);
    EXPECT_TRUE(result.err.ends_with("Stopped: " + std::to_string(kSlow - 2) + " of " +
                                     std::to_string(kFiles) + " files rewritten; 1 file failed.\n"))
        << result.err.substr(result.err.size() - 300);
    EXPECT_EQ(ReadFile(Name(1)), kClass);
}

// A git ahead of the real one on the search path, whose script runs "@hang" (a sleep of ten
// minutes that records its process) where a git would answer: a git that hangs. The search
// path is put back when it goes.
class THangingGit {
public:
    explicit THangingGit(std::string script) : FPath(std::getenv("PATH")) {
        const std::string hang = "sleep 600 & echo $! >>\"" + FPids + "\"";
        script.replace(script.find("@hang"), 5, hang);
        WriteFile(FBin / "git", "#!/bin/sh\n" + script);
        EXPECT_EQ(::chmod((FBin / "git").c_str(), 0755), 0);
        EXPECT_EQ(::setenv("PATH", (FBin.Path() + ":" + FPath).c_str(), 1), 0);
    }
    ~THangingGit() { ::setenv("PATH", FPath.c_str(), 1); }
    THangingGit(const THangingGit&) = delete;
    THangingGit& operator=(const THangingGit&) = delete;

    // Whether the last sleep it started has ended with the run.
    bool LastHangEnded() const {
        const std::string started = ReadFile(FPids);
        return !started.empty() && test::ProcessGone(std::stoi(started.substr(
                                       started.rfind('\n', started.size() - 2) + 1)));
    }

private:
    TTempDir FBin;
    const std::string FPids = FBin / "pids";
    const std::string FPath;
};

// A request to end the program while the operands are listed says so and writes nothing. The
// listing asks git which files it ignores: a git that sends the signal stops it there.
TEST_F(BatchStop, EndingSignalsWhileListingSaySo) {
    // A git that hangs once it has asked for the signal: it must not outlive the run.
    const THangingGit git(
        "case \" $* \" in *\" ls-files \"*) @hang; kill -$SIGNAL $PPID; wait;; esac\nexit 1\n");
    const struct {
        const char* signal;
        int exitCode;
    } cases[] = {{"TERM", 143}, {"HUP", 129}, {"INT", 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        ASSERT_EQ(::setenv("SIGNAL", c.signal, 1), 0);
        const auto result = RunProgram(kProgram, WindowPass({"--yes", dir.Path()}));
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, "Stopped while listing files.\n");
        EXPECT_EQ(ReadFile(Name(1)), kClass);
        EXPECT_TRUE(git.LastHangEnded());
    }
    ::unsetenv("SIGNAL");
}

// A git that does not tell the author in its time is ended, with what it started, and named; a
// stop meanwhile ends it too. The source is filtered all the same, by the login name.
TEST_F(BatchStop, AGitThatHangsOnTheAuthorIsEnded) {
    const THangingGit git("@hang; [ -n \"$SIGNAL\" ] && kill -$SIGNAL $PPID; wait\n");
    for (const char* signal : {"", "TERM"}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(::setenv("SIGNAL", signal, 1), 0);
        const auto result = RunProgram(kProgram, {"--mode", "classic", "-"}, "class A {}\n");
        if (*signal == '\0') {
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_EQ(result.err, "quillmark-batch: git config user.name did not answer within 5 s "
                                  "in . and was ended; the author is the login name\n");
            EXPECT_NE(result.out.find("@author"), std::string::npos);
        } else {
            EXPECT_EQ(result.exitCode, 143);
            EXPECT_EQ(result.err, "");
        }
        EXPECT_TRUE(git.LastHangEnded());
    }
    ::unsetenv("SIGNAL");
}

// A folder of the tree that is swapped for a link to a folder outside it while the run works on
// an earlier file is not followed: the listing passes over such links, so the run must not
// reach through one either. Nothing outside the tree changes.
TEST_F(BatchStop, AFolderSwappedForALinkDuringTheRunIsNotFollowed) {
    TTempDir outside;
    std::filesystem::create_directory(dir / "z");
    WriteFile(dir / "z/X.java", kClass);
    WriteFile(outside / "X.java", kClass);
    const auto result = test::RunProgramActing(
        kProgram, WindowPass({"-v", "--yes", dir.Path()}), Saved(kSlow - 1), [&] {
            std::filesystem::rename(dir / "z", dir / "z.moved");
            std::filesystem::create_directory_symlink(outside.Path(), dir / "z");
        });
    EXPECT_EQ(ReadFile(outside / "X.java"), kClass) << result.err.substr(result.err.size() - 300);
    EXPECT_EQ(ReadFile(dir / "z.moved/X.java"), kClass);
}

// Started with standard descriptors closed, the program opens the null device on them, so
// that no file it opens can take their numbers. It is looked at while it waits to write on the
// one left open.
TEST_F(BatchStop, ClosedStandardDescriptorsAreTakenByTheNullDevice) {
    struct {
        std::vector<std::string> arguments;
        std::vector<int> closed;
        int held;
    } const cases[] = {
        {WindowPass({"--list", dir.Path()}), {0, 2}, 1},
        // Each file changed is named, so that standard error fills.
        {WindowPass({"-v", "--yes", dir.Path()}), {0, 1}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[4]);
        const auto result =
            test::RunProgramStalled(kProgram, c.arguments, c.closed, c.held, [&](int pid) {
                for (const int fd : c.closed) {
                    const std::string entry =
                        "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
                    std::error_code error;
                    EXPECT_EQ(std::filesystem::read_symlink(entry, error), "/dev/null") << fd;
                    // Opened for reading only, so that a write to it fails and can be reported.
                    const std::string info =
                        ReadFile("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
                    const auto flags = info.find("flags:");
                    ASSERT_NE(flags, std::string::npos);
                    EXPECT_EQ(std::strtol(info.c_str() + flags + 6, nullptr, 8) & O_ACCMODE,
                              O_RDONLY);
                }
            });
        EXPECT_EQ(result.exitCode, 0) << result.out.substr(0, 200);
    }
}

} // namespace
} // namespace quillmark
