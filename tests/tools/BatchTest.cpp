// quillmark-batch end to end: the real program on a small tree.
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace quillmark {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::RunProgramOnTerminal;
using test::TTempDir;
using test::WriteFile;

const std::string kProgram = QUILLMARK_BATCH;
const std::string kClass = "class A {\nint x;\n}\n";

std::string Commented(const std::string& author, const std::string& version) {
    return "/**\r\n * \r\n * \r\n * @author " + author + "\r\n * @version " + version +
           "\r\n */\r\nclass A {\r\n\r\n    /**\r\n     * \r\n     */\r\nint x;\r\n}\r\n";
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
    const auto result =
        RunProgram(kProgram, {"--yes", "--author", "Ann", "--doc-version", "2", dir.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const char* name : {"B.java", "Z.java", "sub/C.java"}) {
        EXPECT_EQ(ReadFile(dir / name), Commented("Ann", "2")) << name;
    }
    EXPECT_EQ(ReadFile(dir / "notes.txt"), kClass);
    EXPECT_EQ(result.err, "Process 1 of 3\nProcess 2 of 3\nProcess 3 of 3\n3 files rewritten\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(Batch, DefaultsAndTypeMask) {
    const auto result = RunProgram(kProgram, {"--yes", "--quiet", "--type", "*.txt", dir.Path()});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "notes.txt"), Commented("Vorlenko", "0.1.0"));
    EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
}

TEST_F(Batch, ListPrintsTheRunOrderAndTouchesNothing) {
    for (const bool careful : {false, true}) {
        std::vector<std::string> arguments = {"--list", dir.Path()};
        if (careful) {
            arguments.insert(arguments.begin(), "--careful");
        }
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
    const auto result = RunProgram(
        kProgram, {"--yes", "--careful", "--author", "Ann", "--doc-version", "2", dir.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string header = "/**\r\n * \r\n * \r\n * @author Ann\r\n * @version 2\r\n */\r\n";
    const std::string field = "\r\n    /**\r\n     * \r\n     */\r\n";
    EXPECT_EQ(ReadFile(dir / "B.java"), "/** B. */\r\nclass A {\r\n" + field + "int x;\r\n}\r\n");
    EXPECT_EQ(ReadFile(dir / "Z.java"),
              header + "class A {\r\n" + field + "/* int x;\r\nint y; */\r\n}\r\n");
    EXPECT_EQ(ReadFile(dir / "sub/C.java"), Commented("Ann", "2"));
    EXPECT_EQ(result.err,
              "Process 1 of 3\nProcess 2 of 3\nProcess 3 of 3\n3 files rewritten; 2 "
              "comments left out (1 inside comments or strings, 1 already documented)\n");
}

TEST_F(Batch, CarefulRefusesAnAuthorOrVersionThatWouldEndTheComment) {
    const std::vector<std::vector<std::string>> refused = {{"--author", "Ann */ B"},
                                                           {"--doc-version", "*/"}};
    for (const auto& texts : refused) {
        std::vector<std::string> arguments = {"--careful", "--yes", dir.Path()};
        arguments.insert(arguments.begin(), texts.begin(), texts.end());
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 2) << texts[0];
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("\"*/\""), std::string::npos) << result.err;
        EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
    }
    // Without --careful it goes in as it is.
    const auto result =
        RunProgram(kProgram, {"--yes", "--quiet", "--author", "Ann */ B", dir.Path()});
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
    } const cases[] = {{"  YeS \n", 0, true},
                       {"y\n", 0, true},
                       {"n\n", 1, false},
                       {"\n", 1, false},
                       {"yess\n", 1, false}};
    for (const auto& c : cases) {
        TTempDir tree;
        WriteFile(tree / "A.java", kClass);
        const auto result = RunProgramOnTerminal(kProgram, {"--quiet", tree.Path()}, c.answer);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.answer << result.out;
        EXPECT_NE(result.out.find("All files will be replaced. Continue? [y/N]"),
                  std::string::npos);
        EXPECT_EQ(ReadFile(tree / "A.java") != kClass, c.rewritten) << c.answer;
    }
}

TEST_F(Batch, FailureSaysWhichFileAndHowFarItGot) {
    ASSERT_EQ(::chmod((dir / "Z.java").c_str(), 0444), 0);
    const auto result = RunProgram(kProgram, {"--yes", "--quiet", dir.Path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Cannot create file " + dir / "Z.java" +
                              "\n1 file rewritten before the failure; 2 files left untouched.\n");
    EXPECT_EQ(ReadFile(dir / "B.java"), Commented("Vorlenko", "0.1.0"));
    EXPECT_EQ(ReadFile(dir / "Z.java"), kClass);
    EXPECT_EQ(ReadFile(dir / "sub/C.java"), kClass);
}

TEST_F(Batch, EmptyRunSaysSo) {
    const auto result = RunProgram(kProgram, {"--yes", "relative/root"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "No files to process.\n");
}

TEST(BatchCommandLine, WrongCommandLinesAreRefused) {
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--bogus", "/tmp"}, {"/a", "/b"}, {"--author"}};
    for (const auto& arguments : wrong) {
        const auto result = RunProgram(kProgram, arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: quillmark-batch"), std::string::npos) << result.err;
    }
    const auto version = RunProgram(kProgram, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quillmark-batch 1.0.0.0\n");
    EXPECT_EQ(RunProgram(kProgram, {"--help"}).exitCode, 0);
}

TEST(BatchCommandLine, ArgumentBytesStayBytes) {
    TTempDir dir;
    const std::string folder = dir / "\xE9t\xE9"; // Latin-1, not valid UTF-8
    std::filesystem::create_directory(folder);
    WriteFile(folder + "/A.java", kClass);
    const auto result = RunProgram(kProgram, {"--yes", "--quiet", "--author", "Jos\xE9", folder});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(folder + "/A.java"), Commented("Jos\xE9", "0.1.0"));
}

} // namespace
} // namespace quillmark

namespace quillmark {
namespace {

// The first Ctrl+C stops the run after the file in work: the files before it are rewritten,
// none after it is touched.
TEST(BatchInterrupt, FirstInterruptStopsAfterTheFileInWork) {
    TTempDir dir;
    constexpr int kFiles = 3000;
    auto name = [&](int i) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "F%04d.java", i);
        return dir / buffer;
    };
    for (int i = 1; i <= kFiles; ++i) {
        WriteFile(name(i), kClass);
    }
    const auto result =
        test::RunProgramSignalling(kProgram, {"--yes", dir.Path()}, "Process 2 of", SIGINT);
    ASSERT_EQ(result.exitCode, 130) << result.err.substr(result.err.size() - 300);
    const std::string stopped = "Stopped: ";
    const auto at = result.err.find(stopped);
    ASSERT_NE(at, std::string::npos);
    const int done = std::atoi(result.err.c_str() + at + stopped.size());
    EXPECT_NE(result.err.find(" of 3000 files rewritten."), std::string::npos);
    ASSERT_GE(done, 2);
    ASSERT_LT(done, kFiles);
    for (int i : {1, done}) {
        EXPECT_EQ(ReadFile(name(i)), Commented("Vorlenko", "0.1.0")) << i;
    }
    for (int i : {done + 1, kFiles}) {
        EXPECT_EQ(ReadFile(name(i)), kClass) << i;
    }
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              kFiles);
}

} // namespace
} // namespace quillmark
