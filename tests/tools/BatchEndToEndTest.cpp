// quillmark-batch end to end on every platform: the real program, through the real directory
// search and save, on a small tree.
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/WindowPass.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/win32/Win32.h"
#else
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::Fixture;
using test::ReadFile;
using test::RunProgram;
using test::TTempDir;
using test::WindowPass;
using test::WriteFile;

#ifdef _WIN32
// The program built beside this test program.
std::string BatchProgram() {
    char path[MAX_PATH + 1];
    const DWORD size = ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, size);
    return folder.substr(0, folder.find_last_of('\\') + 1) + "quillmark-batch.exe";
}

void MakeReadOnly(const std::string& path) {
    ASSERT_TRUE(::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
}
#else
std::string BatchProgram() {
    return QUILLMARK_BATCH;
}

void MakeReadOnly(const std::string& path) {
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}
#endif

// Public and protected, so that precise mode documents both at its default level.
const std::string kClass = "public class A {\nprotected int x;\n}\n";

// Lines as the program prints them: on Windows the C library's text mode ends each with CR LF.
std::string Printed(const std::string& lines) {
#ifdef _WIN32
    std::string crlf;
    for (const char c : lines) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return crlf;
#else
    return lines;
#endif
}

// A copy of the worked example, and a tree A, B, C whose B is read-only.
class BatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(example / "Counter.java", Fixture("Counter.java"));
        for (const char* name : {"A.java", "B.java", "C.java"}) {
            WriteFile(tree / name, kClass);
        }
        MakeReadOnly(tree / "B.java");
    }
    TTempDir example;
    TTempDir tree;
};

TEST_F(BatchEndToEnd, RewritesTheWorkedExample) {
    const auto result = RunProgram(
        BatchProgram(),
        WindowPass({"--yes", "--author", "Dev Team", "--doc-version", "1.2", example.Path()}));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(ReadFile(example / "Counter.java"), Fixture("Counter.expected.java"));
    EXPECT_EQ(result.err, Printed("1 file changed\n"));
}

// A file that cannot be written is named, the run goes on with the others and fails at the end
// with the count; with --stop-on-error the run ends at that file.
TEST_F(BatchEndToEnd, AReadOnlyFileFailsAndTheRunGoesOn) {
    struct {
        std::vector<std::string> options;
        std::string summary;
        bool restRewritten;
    } const cases[] = {
        {WindowPass({}), "2 files changed; 1 file failed.\n", true},
        {WindowPass({"--stop-on-error"}), "1 file changed; 2 files left untouched.\n", false},
        // Precise mode counts only the comments of the files written.
        {{}, "2 files changed; 4 comments added; 1 file failed.\n", true},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        for (const char* name : {"A.java", "B.java", "C.java"}) {
            WriteFile(dir / name, kClass);
        }
        MakeReadOnly(dir / "B.java");
        std::vector<std::string> arguments = {"--yes", "--quiet", "--jobs", "1"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(dir.Path());
        const auto result = RunProgram(BatchProgram(), arguments);
        EXPECT_EQ(result.exitCode, 1);
        const std::string failure = result.err.substr(0, result.err.find('\n') + 1);
        EXPECT_TRUE(failure.starts_with("quillmark-batch: ")) << result.err;
        EXPECT_NE(failure.find(dir / "B.java"), std::string::npos) << result.err;
        EXPECT_TRUE(result.err.ends_with(Printed(c.summary))) << result.err;
        EXPECT_NE(ReadFile(dir / "A.java"), kClass);
        EXPECT_EQ(ReadFile(dir / "B.java"), kClass);
        EXPECT_EQ(ReadFile(dir / "C.java") != kClass, c.restRewritten);
    }
}

// --check writes nothing, names the files a run would change (--diff: shows how) and fails when
// there is one; once the run has been made it passes, silent.
TEST_F(BatchEndToEnd, CheckFailsWhileAFileWouldChange) {
    const std::string before = ReadFile(example / "Counter.java");
    const auto named = RunProgram(BatchProgram(), {"--check", example.Path()});
    EXPECT_EQ(named.exitCode, 1) << named.err;
    EXPECT_EQ(named.out, Printed(example / "Counter.java\n"));
    EXPECT_EQ(named.err, "");
    const auto shown = RunProgram(BatchProgram(), {"--check", "--diff", example.Path()});
    EXPECT_EQ(shown.exitCode, 1) << shown.err;
    EXPECT_TRUE(shown.out.starts_with("--- a/Counter.java\n+++ b/Counter.java\n@@ ")) << shown.out;
    EXPECT_EQ(ReadFile(example / "Counter.java"), before);
    ASSERT_EQ(RunProgram(BatchProgram(), {"--yes", "--quiet", example.Path()}).exitCode, 0);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--check"}, {"--check", "--diff"}}) {
        std::vector<std::string> arguments = options;
        arguments.push_back(example.Path());
        const auto passed = RunProgram(BatchProgram(), arguments);
        EXPECT_EQ(passed.exitCode, 0) << passed.err;
        EXPECT_EQ(passed.out, "");
    }
    EXPECT_EQ(RunProgram(BatchProgram(), {"--check", "--list", example.Path()}).exitCode, 2);
}

// The preview names files relative to the root with / between components, and its bytes go
// out as they are (no CR is added on Windows); it writes nothing, read-only files included.
TEST_F(BatchEndToEnd, DiffNamesFilesFromTheRootAndWritesNothing) {
    std::filesystem::create_directory(tree / "pkg");
    WriteFile(tree / "pkg" + "/D.java", kClass);
    const auto result = RunProgram(BatchProgram(), {"--diff", "--keep-line-ends", tree.Path()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << result.out;
    for (const char* name : {"A.java", "B.java", "C.java", "pkg/D.java"}) {
        const std::string header = "--- a/" + std::string(name) + "\n+++ b/" + name + "\n";
        EXPECT_NE(result.out.find(header), std::string::npos) << name << "\n" << result.out;
    }
    for (const char* name : {"A.java", "B.java", "pkg/D.java"}) {
        EXPECT_EQ(ReadFile(tree / name), kClass) << name;
    }
}

// Precise mode names each file it cannot read as Java, in list order whatever the jobs, and
// leaves it as it is (not even its line ends change); it rewrites the others, and the run
// fails.
TEST(BatchEndToEndPrecise, FilesNotReadAsJavaAreNamedAndLeftAsTheyAre) {
    const std::string bad = "class Bad {\n    void f( {\n}\n";
    const std::string worse = "/* open\nclass Worse {}\n";
    const std::string commented = "/**\n *\n * @author Ann\n * @version 1.0\n */\nclass A {\n"
                                  "    /**\n     *\n     */\n    int x;\n}\n";
    for (const bool keep : {false, true}) {
        TTempDir dir;
        WriteFile(dir / "A.java", "class A {\n    int x;\n}\n");
        WriteFile(dir / "Bad.java", bad);
        WriteFile(dir / "C.java", "class C { int y; }\n");
        WriteFile(dir / "Worse.java", worse);
        std::vector<std::string> arguments = {"--yes",    "--precise", "--level",       "private",
                                              "--author", "Ann",       "--doc-version", "1.0",
                                              "--jobs",   "3"};
        // Quiet, it names the files all the same.
        if (keep) {
            arguments.insert(arguments.end(), {"--keep-line-ends", "--quiet"});
        } else {
            arguments.insert(arguments.end(), {"--line-ends", "crlf"});
        }
        arguments.push_back(dir.Path());
        const auto result = RunProgram(BatchProgram(), arguments);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        const std::string named = "quillmark-batch: Cannot read " + dir / "Bad.java" +
                                  " as Java: line 2\n" + "quillmark-batch: Cannot read " +
                                  dir / "Worse.java" + " as Java: line 1\n";
        EXPECT_EQ(result.err,
                  Printed(keep ? named
                               : named + "2 files changed; 3 comments added; 1 left undocumented "
                                         "(shares a line); 2 files not read as Java\n"));
        EXPECT_EQ(ReadFile(dir / "Bad.java"), bad);
        EXPECT_EQ(ReadFile(dir / "Worse.java"), worse);
        // With CR LF line ends every line of a rewritten file ends with CR LF.
        std::string expected;
        for (const char c : commented) {
            expected += !keep && c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        EXPECT_EQ(ReadFile(dir / "A.java"), expected);
    }
}

// The exit codes: 0 done, 1 a failed file, 2 a wrong command line or no terminal to ask on.
TEST_F(BatchEndToEnd, ExitCodes) {
    const std::string missing = example / "missing";
    struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string err; // the start of what the program prints on standard error
    } const cases[] = {
        {{"--yes", "--quiet", example.Path()}, 0, ""},
        {{"--list", tree.Path()}, 0, ""},
        {{"--yes", "--quiet", tree.Path()}, 1, "quillmark-batch: "},
        {{example.Path()}, 2, "quillmark-batch: standard input is not a terminal"},
        {{"--bogus", example.Path()}, 2, "quillmark-batch: "},
        {{"--yes", missing}, 2, "quillmark-batch: " + missing + ": No such file or directory\n"},
        {{"--yes", "--type=", example.Path()}, 2, "quillmark-batch: --type gives an empty mask\n"},
        {{"--yes", "--type", "../*.java", example.Path()},
         2,
         "quillmark-batch: --type: a mask names files, not folders: ../*.java\n"},
#ifdef _WIN32
        {{"--yes", "--type", "x\\*.java", example.Path()},
         2,
         "quillmark-batch: --type: a mask names files, not folders: x\\*.java\n"},
#else
        {{"--yes", "--quiet", "--type", "x\\*.java", example.Path()}, 0, ""}, // a name byte
#endif
    };
    for (const auto& c : cases) {
        const auto result = RunProgram(BatchProgram(), c.arguments, "y\n");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0] << ": " << result.err;
        const std::string err = Printed(c.err);
        EXPECT_EQ(result.err.substr(0, err.size()), err) << c.arguments[0];
    }
}

// Files that declare themselves generated are left as they are, also with CR LF line ends, and
// counted; --check and --diff pass them over as the run does; --include-generated takes them.
TEST(BatchEndToEndPrecise, GeneratedFilesArePassedOverAndCounted) {
    const std::string byComment = "// Generated by a tool. DO NOT EDIT.\npublic class G {}\n";
    const std::string byAnnotation =
        "import javax.annotation.processing.Generated;\n\n@Generated(\"tool\")\n"
        "public class H {}\n";
    const std::string plain = "public class A {}\n";
    TTempDir dir;
    WriteFile(dir / "A.java", plain);
    WriteFile(dir / "G.java", byComment);
    WriteFile(dir / "H.java", byAnnotation);
    const std::vector<std::string> common = {"--author", "Ann", "--doc-version", "1.0"};
    const auto run = [&](std::vector<std::string> options, const std::string& operand) {
        options.insert(options.end(), common.begin(), common.end());
        options.push_back(operand);
        return RunProgram(BatchProgram(), options);
    };
    const auto check = run({"--check"}, dir.Path());
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.out, Printed(dir / "A.java" + "\n"));
    const auto diff = run({"--diff"}, dir.Path());
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_NE(diff.out.find("+++ b/A.java\n"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("G.java"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("H.java"), std::string::npos) << diff.out;
    // --list names the files the run takes, the generated ones among them.
    EXPECT_EQ(run({"--list"}, dir.Path()).out,
              Printed(dir / "A.java\n" + dir / "G.java\n" + dir / "H.java\n"));

    const auto crLf = run({"--yes", "--line-ends", "crlf", "--jobs", "1"}, dir / "G.java");
    EXPECT_EQ(crLf.exitCode, 0) << crLf.err;
    EXPECT_EQ(crLf.err, Printed("0 files changed; 0 comments added; 1 generated "
                                "file passed over\n"));
    const auto written = run({"--yes"}, dir.Path());
    EXPECT_EQ(written.exitCode, 0) << written.err;
    EXPECT_TRUE(written.err.ends_with(
        Printed("1 file changed; 1 comment added; 2 generated files passed over\n")))
        << written.err;
    EXPECT_EQ(ReadFile(dir / "G.java"), byComment);
    EXPECT_EQ(ReadFile(dir / "H.java"), byAnnotation);

    const auto taken = run({"--yes", "--quiet", "--include-generated"}, dir.Path());
    EXPECT_EQ(taken.exitCode, 0) << taken.err;
    EXPECT_EQ(ReadFile(dir / "G.java"),
              "// Generated by a tool. DO NOT EDIT.\n/**\n *\n * @author Ann\n * @version 1.0\n"
              " */\npublic class G {}\n");
    EXPECT_NE(ReadFile(dir / "H.java"), byAnnotation);
}

// A package-info.java whose package has no doc comment gets one at every level, as javadoc
// reads it there; one with a doc comment, and the package of any other file, are left alone.
TEST(BatchEndToEndPrecise, APackageInfoGetsItsPackageComment) {
    for (const char* level : {"public", "private"}) {
        TTempDir dir;
        std::filesystem::create_directories(dir / "p");
        std::filesystem::create_directories(dir / "q");
        WriteFile(dir / "p/package-info.java", "@Deprecated\npackage p;\n");
        WriteFile(dir / "q/package-info.java", "/** Documented. */\npackage q;\n");
        WriteFile(dir / "p/A.java", "package p;\n\n/** A. */\npublic class A {}\n");
        const auto result =
            RunProgram(BatchProgram(), {"--yes", "--quiet", "--level", level, dir.Path()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ReadFile(dir / "p/package-info.java"), "/**\n *\n */\n@Deprecated\npackage p;\n")
            << level;
        EXPECT_EQ(ReadFile(dir / "q/package-info.java"), "/** Documented. */\npackage q;\n");
        EXPECT_EQ(ReadFile(dir / "p/A.java"), "package p;\n\n/** A. */\npublic class A {}\n");
    }
}

#ifndef _WIN32
// Under a file-size limit the save fails with EFBIG instead of the program dying of SIGXFSZ: the
// file keeps its old bytes under both names, the message gives the reason, and no helper file
// stays, by the replace and in place.
TEST(BatchEndToEndLimits, FileSizeLimitFailsTheFileAndKeepsItsOldBytes) {
    // Under bash's limit of 2 KiB as it stands, over it once every line ends with CR LF.
    std::string source = "class A {\n";
    while (source.size() < 1900) {
        source += "    int f;\n";
    }
    source += "}\n";
    for (const bool linked : {false, true}) {
        TTempDir dir;
        WriteFile(dir / "A.java", source);
        TTempDir outside;
        if (linked) {
            ASSERT_EQ(::link((dir / "A.java").c_str(), (outside / "B.java").c_str()), 0);
        }
        const auto result =
            RunProgram("/bin/bash", {"-c",
                                     "ulimit -f 2 && exec \"$0\" --yes --quiet --level private "
                                     "\"$1\"",
                                     BatchProgram(), dir.Path()});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.err, "quillmark-batch: " + dir / "A.java" +
                                  ": File too large\n0 files changed; 0 comments added; 1 file "
                                  "failed.\n");
        EXPECT_EQ(ReadFile(dir / "A.java"), source) << "linked " << linked;
        EXPECT_EQ(test::ListFolder(dir.Path()), "A.java") << "linked " << linked;
        if (linked) {
            EXPECT_EQ(ReadFile(outside / "B.java"), source);
        }
    }
}
#endif

} // namespace
} // namespace quillmark
