// quillmark-batch as a documentation gate: the exit codes of --check, files named by a hook,
// the settings file, and logs that fit CI.
#include "CompanionRuns.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::GitRuns;
using test::ReadFile;
using test::RunProgram;
using test::TProcessResult;
using test::TTempDir;
using test::WriteFile;

namespace fs = std::filesystem;

const std::string kProgram = QUILLMARK_BATCH;
const std::string kClass = "public class A {\npublic int x;\n}\n";

TProcessResult RunIn(const std::string& cwd, const std::vector<std::string>& arguments) {
    return test::RunProgramIn(kProgram, cwd, arguments);
}

// The documented text of kClass, as a run writes it.
std::string Documented() {
    TTempDir dir;
    WriteFile(dir / "A.java", kClass);
    EXPECT_EQ(RunProgram(kProgram, {"--yes", "--quiet", dir / "A.java"}).exitCode, 0);
    return ReadFile(dir / "A.java");
}

// 0 nothing to change, 1 files to change, 2 a file or folder that could not be read (as Java or
// at all) whatever else was found: a gate tells its findings from its troubles.
TEST(BatchGate, CheckTellsFindingsFromTroubles) {
    const std::string documented = Documented();
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        const char* unreadable; // a file or folder of mode 0
        int exitCode;
    } cases[] = {
        {"documented", {{"A.java", documented}}, nullptr, 0},
        {"a file to change", {{"A.java", documented}, {"B.java", kClass}}, nullptr, 1},
        {"not Java", {{"A.java", documented}, {"B.java", "class B {\n"}}, nullptr, 2},
        {"not Java and a file to change",
         {{"A.java", kClass}, {"B.java", "class B {\n"}},
         nullptr,
         2},
        {"a file not read", {{"A.java", kClass}, {"B.java", kClass}}, "B.java", 2},
        {"a folder not read", {{"A.java", documented}, {"sub/B.java", kClass}}, "sub", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir dir;
        fs::create_directories(dir / "sub");
        for (const auto& [name, text] : c.files) {
            WriteFile(dir / name, text);
        }
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        if (c.unreadable != nullptr) {
            ASSERT_EQ(::chmod((dir / c.unreadable).c_str(), 0), 0);
        }
        for (const bool diff : {false, true}) {
            std::vector<std::string> arguments = {"--check", dir.Path()};
            if (diff) {
                arguments.insert(arguments.begin(), "--diff");
            }
            const TProcessResult result = test::RunProgramUnprivileged(kProgram, arguments);
            EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        }
        if (c.unreadable != nullptr) {
            ::chmod((dir / c.unreadable).c_str(), 0755);
        }
    }
    // A wrong command line is a 2 as well.
    EXPECT_EQ(RunProgram(kProgram, {"--check", "--list", "."}).exitCode, 2);
}

// With --force-exclude a file named on the command line is judged as a walked one: a pom.xml
// the mask does not take, a file git ignores and an excluded one are passed over in silence.
TEST(BatchGate, ForceExcludeJudgesNamedFiles) {
    if (!GitRuns()) {
        GTEST_SKIP() << "no git";
    }
    TTempDir dir;
    ASSERT_EQ(RunProgram("/usr/bin/env", {"git", "-C", dir.Path(), "init", "-q"}).exitCode, 0);
    fs::create_directories(dir / "src/gen");
    fs::create_directories(dir / "build");
    WriteFile(dir / ".gitignore", "build/\n");
    WriteFile(dir / "pom.xml", "<project/>\n");
    for (const char* name : {"src/A.java", "src/gen/G.java", "build/X.java"}) {
        WriteFile(dir / name, kClass);
    }
    const std::vector<std::string> named = {
        "--exclude", "gen", "pom.xml", "build/X.java", "./src/gen/G.java", "src/A.java"};
    std::vector<std::string> list = {"--list", "--force-exclude"};
    list.insert(list.end(), named.begin(), named.end());
    const TProcessResult forced = RunIn(dir.Path(), list);
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, "src/A.java\n");
    EXPECT_EQ(forced.err, "");
    list.erase(list.begin() + 1);
    EXPECT_EQ(RunIn(dir.Path(), list).out, "pom.xml\nbuild/X.java\n./src/gen/G.java\nsrc/A.java\n");
    // A check of files that are all left out finds nothing; a write run leaves them alone.
    EXPECT_EQ(RunIn(dir.Path(), {"--check", "--force-exclude", "pom.xml", "build/X.java"}).exitCode,
              0);
    const TProcessResult run = RunIn(dir.Path(), {"--yes", "--force-exclude", "--exclude", "gen",
                                                  "pom.xml", "src/gen/G.java", "build/X.java"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "No files to process.\n");
    EXPECT_EQ(ReadFile(dir / "pom.xml"), "<project/>\n");
}

// A tree whose repository root holds a settings file: repo/.git, repo/.quillmark.toml and
// repo/src/A.java, repo/src/gen/G.java.
class BatchSettings : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "repo/.git");
        fs::create_directories(dir / "repo/src/gen");
        WriteFile(dir / "repo/src/A.java", kClass);
        WriteFile(dir / "repo/src/gen/G.java", kClass);
        WriteFile(dir / ".quillmark.toml", "author = \"Above the repository\"\n");
        WriteFile(settings, "# the team's settings\n"
                            "author = \"Ann\"\n"
                            "doc-version = \"2.0\"\n"
                            "mode = \"classic\"\n"
                            "exclude = [\"gen\"]\n");
    }
    TTempDir dir;
    const std::string settings = dir / "repo/.quillmark.toml";
};

// Found upward from each operand, up to the repository's root; the command line wins over it.
TEST_F(BatchSettings, FoundUpwardAndOverriddenByTheCommandLine) {
    const std::string src = dir / "repo/src";
    const TProcessResult listed = RunIn(src, {"--list", "."});
    EXPECT_EQ(listed.out, "./A.java\n") << listed.err;
    const TProcessResult diff = RunIn(src, {"--diff", "A.java"});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_NE(diff.out.find("@author Ann"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("@version 2.0"), std::string::npos);
    const TProcessResult flags =
        RunIn(src, {"--diff", "--author", "Bob", "--careful", "--exclude", "nothing", "."});
    EXPECT_EQ(flags.exitCode, 0) << flags.err;
    EXPECT_NE(flags.out.find("@author Bob"), std::string::npos) << flags.out;
    EXPECT_EQ(flags.out.find("G.java"), std::string::npos) << "the file's excludes still apply";
    // --no-config takes none; --config FILE takes that one instead.
    const TProcessResult none = RunIn(src, {"--list", "--no-config", "."});
    EXPECT_EQ(none.out, "./A.java\n./gen/G.java\n");
    WriteFile(dir / "other.toml", "exclude = [\"A.java\"]\n");
    EXPECT_EQ(RunIn(src, {"--list", "--config", dir / "other.toml", "."}).out, "./gen/G.java\n");
    // A value that the option refuses, or settings that refuse each other, count as a wrong
    // command line.
    WriteFile(dir / "other.toml", "mode = \"careful\"\nlevel = \"public\"\n");
    const TProcessResult clash = RunIn(src, {"--list", "--config", dir / "other.toml", "."});
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_NE(clash.err.find("--level requires precise mode (with the settings of " +
                             dir / "other.toml" + ")"),
              std::string::npos)
        << clash.err;
}

// An unknown key or a bad value names the file, the line and the key, and nothing runs.
TEST_F(BatchSettings, ErrorsNameTheFileTheLineAndTheKey) {
    const struct {
        const char* text;
        std::string err;
    } cases[] = {
        {"author = \"Ann\"\ncolour = \"never\"\n",
         settings + ":2: colour: no such setting (each key is a long option, as \"mode\")\n"},
        {"\nmode = \"fast\"\n", settings + ":2: mode: "},
        {"jobs = 0\n", settings + ":1: jobs: "},
        {"\ntype = \"Java\"\n", settings + ":2: type: --type Java names no mask"},
        {"exclude = \"gen\"\n", settings + ":1: exclude: takes a list of strings\n"},
    };
    for (const auto& c : cases) {
        WriteFile(settings, c.text);
        const TProcessResult result = RunIn(dir / "repo/src", {"--yes", "A.java"});
        EXPECT_EQ(result.exitCode, 2) << c.text;
        EXPECT_TRUE(result.err.starts_with("quillmark-batch: " + c.err)) << result.err;
        EXPECT_EQ(ReadFile(dir / "repo/src/A.java"), kClass);
    }
}

// Operands under different settings files are refused unless the files hold the same settings.
TEST_F(BatchSettings, OperandsMustAgreeOnTheirSettings) {
    TTempDir other;
    fs::create_directories(other / ".git");
    WriteFile(other / "B.java", kClass);
    const std::vector<std::string> operands = {dir / "repo/src", other.Path()};
    const TProcessResult without = RunProgram(kProgram, {"--list", operands[0], operands[1]});
    EXPECT_EQ(without.exitCode, 2);
    EXPECT_EQ(without.err, "quillmark-batch: " + operands[0] + " takes " + settings + ", but " +
                               operands[1] +
                               " takes none: name one settings file with --config, or run them "
                               "apart\n");
    WriteFile(other / ".quillmark.toml", "author = \"Bob\"\n");
    EXPECT_EQ(RunProgram(kProgram, {"--list", operands[0], operands[1]}).exitCode, 2);
    WriteFile(other / ".quillmark.toml", ReadFile(settings));
    const TProcessResult same = RunProgram(kProgram, {"--list", operands[0], operands[1]});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, operands[0] + "/A.java\n" + operands[1] + "/B.java\n");
    EXPECT_EQ(RunProgram(kProgram, {"--list", "--no-config", operands[0], operands[1]}).exitCode,
              0);
}

// Into a log (no terminal) a run prints no line per file, only the summary; -q nothing but
// what failed (see Batch.AFailureInTheMiddleIsNamedAndTheRestRewritten), -v each file changed
// as it is saved.
TEST(BatchLogs, NoLinePerFileQuietAndVerbose) {
    TTempDir dir;
    WriteFile(dir / "A.java", kClass);
    WriteFile(dir / "B.java", "// nothing to document\n");
    WriteFile(dir / "C.java", kClass);
    const std::vector<std::string> run = {"--yes", "--jobs", "1", "--author", "Ann", dir.Path()};
    const auto with = [&](const char* option) {
        std::vector<std::string> arguments = run;
        arguments.insert(arguments.begin(), option);
        return arguments;
    };
    const TProcessResult verbose = RunProgram(kProgram, with("-v"));
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_EQ(verbose.err, "Changed " + dir / "A.java" + "\nChanged " + dir / "C.java" +
                               "\n2 files changed, 1 already documented; 4 comments added\n");
    WriteFile(dir / "A.java", kClass);
    EXPECT_EQ(RunProgram(kProgram, run).err, "1 file changed, 2 already documented; 2 comments "
                                             "added\n");
    WriteFile(dir / "A.java", kClass);
    const TProcessResult quiet = RunProgram(kProgram, with("-q"));
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(RunProgram(kProgram, {"-q", "-v", dir.Path()}).exitCode, 2);
}

} // namespace
} // namespace quillmark
