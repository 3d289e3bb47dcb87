// quillmark-batch over paths as a shell gives them: relative operands, files and folders
// mixed, excludes, the files git ignores, standard input, and the author it defaults to.
#include "CompanionRuns.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::GitRuns;
using test::ListFolder;
using test::ReadFile;
using test::RunProgram;
using test::TProcessResult;
using test::TTempDir;
using test::WriteFile;

namespace fs = std::filesystem;

const std::string kProgram = QUILLMARK_BATCH;
// Public and protected, so that precise mode documents both at its default level.
const std::string kClass = "public class A {\nprotected int x;\n}\n";

// Runs the companion in folder cwd, with the environment's variables set as given.
TProcessResult RunIn(const std::string& cwd, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {},
                     const std::string& input = "") {
    return test::RunProgramIn(kProgram, cwd, arguments, environment, input);
}

void Git(const std::string& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"git", "-C", folder};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const TProcessResult result = RunProgram("/usr/bin/env", command);
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

std::string LoginName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : "";
}

// A tree: Top.java, notes.txt, lib/C.java, src/A.java, src/sub/B.java, and links to src and to
// src/A.java.
class BatchPaths : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "lib");
        for (const char* name :
             {"Top.java", "notes.txt", "lib/C.java", "src/A.java", "src/sub/B.java"}) {
            WriteFile(dir / name, kClass);
        }
        fs::create_directory_symlink("src", dir / "link");
        fs::create_symlink("src/A.java", dir / "L.java");
    }
    TTempDir dir;
};

TEST_F(BatchPaths, OperandsAreListedAsGiven) {
    const std::string abs = dir.Path();
    struct {
        std::string cwd;
        std::vector<std::string> operands;
        std::string listed;
    } const cases[] = {
        {"", {"."}, "./L.java\n./Top.java\n./lib/C.java\n./src/A.java\n./src/sub/B.java\n"},
        {"", {"src"}, "src/A.java\nsrc/sub/B.java\n"},
        {"", {"src/"}, "src/A.java\nsrc/sub/B.java\n"},
        {"", {"./src//"}, "./src/A.java\n./src/sub/B.java\n"},
        {"src",
         {".."},
         "../L.java\n../Top.java\n../lib/C.java\n../src/A.java\n../src/sub/B.java\n"},
        {"src", {"sub/B.java"}, "sub/B.java\n"},
        {"", {"notes.txt"}, "notes.txt\n"}, // a file is taken whatever the mask
        {"", {"lib", "src/A.java", "Top.java"}, "lib/C.java\nsrc/A.java\nTop.java\n"},
        {"", {"src/A.java", "src"}, "src/A.java\nsrc/sub/B.java\n"}, // once each
        {"", {"src", "src/"}, "src/A.java\nsrc/sub/B.java\n"},
        {"", {"link"}, "link/A.java\nlink/sub/B.java\n"},
        {"", {"L.java"}, "L.java\n"},
        {"", {abs + "/src"}, abs + "/src/A.java\n" + abs + "/src/sub/B.java\n"},
        // Names that lead to the same file through ".", ".." or a folder's link: the first one.
        {"", {"./src/", "src", "link/", abs + "/src"}, "./src/A.java\n./src/sub/B.java\n"},
        {"src", {"../src", "A.java", "."}, "../src/A.java\n../src/sub/B.java\n"},
        {"", {"L.java", "."}, "L.java\n./Top.java\n./lib/C.java\n./src/A.java\n./src/sub/B.java\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--list"};
        arguments.insert(arguments.end(), c.operands.begin(), c.operands.end());
        const TProcessResult result = RunIn(dir / c.cwd, arguments);
        EXPECT_EQ(result.exitCode, 0) << c.operands[0] << result.err;
        EXPECT_EQ(result.out, c.listed) << c.operands[0];
    }
}

// A missing operand refuses the whole command before any file is written, naming each one.
TEST_F(BatchPaths, AMissingOperandRefusesTheWholeRun) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--yes"}, {"--list"}, {"--diff"}}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"src", "nope", "", "notes.txt/x"});
        const TProcessResult result = RunIn(dir.Path(), arguments);
        EXPECT_EQ(result.exitCode, 2) << options[0];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quillmark-batch: nope: No such file or directory\n"
                              "quillmark-batch: : No such file or directory\n"
                              "quillmark-batch: notes.txt/x: Not a directory\n");
    }
    EXPECT_EQ(ReadFile(dir / "src/A.java"), kClass);
}

// A file reached under several names is rewritten once, and a named file whatever its type.
TEST_F(BatchPaths, EachFileIsRewrittenOnce) {
    const TProcessResult counted =
        RunIn(dir.Path(), {"--yes", "--author", "Ann", "src/A.java", "link/", "./src"});
    EXPECT_TRUE(counted.err == "2 files changed; 4 comments added\n") << counted.err;
    const TProcessResult result =
        RunIn(dir.Path(), {"--yes", "--quiet", "--author", "Ann", "L.java", "src/A.java", "link",
                           "./src", "notes.txt"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    TTempDir once;
    WriteFile(once / "A.java", kClass);
    ASSERT_EQ(RunIn(once.Path(), {"--yes", "--quiet", "--author", "Ann", "A.java"}).exitCode, 0);
    for (const char* name : {"src/A.java", "src/sub/B.java", "notes.txt"}) {
        EXPECT_EQ(ReadFile(dir / name), ReadFile(once / "A.java")) << name;
    }
    EXPECT_EQ(ReadFile(dir / "Top.java"), kClass);
}

// The diff names files relative to the current folder, so it applies there.
TEST_F(BatchPaths, TheDiffAppliesInTheCurrentFolder) {
    fs::remove(dir / "L.java"); // patch does not write through a link
    // A folder reached through a link shows under the folder it leads to: git apply takes no
    // path beyond a link.
    const TProcessResult linked = RunIn(dir.Path(), {"--diff", "--author", "Ann", "link"});
    EXPECT_TRUE(linked.out.starts_with("--- a/src/A.java\n+++ b/src/A.java\n")) << linked.out;
    if (GitRuns()) {
        Git(dir.Path(), {"init", "-q"});
        const TProcessResult checked = RunProgram(
            "/usr/bin/env", {"git", "-C", dir.Path(), "apply", "--check", "-"}, linked.out);
        EXPECT_EQ(checked.exitCode, 0) << checked.err;
    }
    // One out of the current folder shows below the folder it names, and applies there.
    const TProcessResult up = RunIn(dir / "lib", {"--diff", "--author", "Ann", "../src/sub"});
    EXPECT_TRUE(up.out.starts_with("--- a/B.java\n+++ b/B.java\n")) << up.out;
    const TProcessResult diff = RunIn(dir.Path(), {"--diff", "--author", "Ann", ".", "lib/"});
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_NE(diff.out.find("--- a/src/sub/B.java\n+++ b/src/sub/B.java\n"), std::string::npos);
    const TProcessResult applied = RunProgram(
        "/usr/bin/env", {"-C", dir.Path(), "patch", "-p1", "--quiet", "--batch"}, diff.out);
    ASSERT_EQ(applied.exitCode, 0) << applied.out << applied.err;
    TTempDir run;
    WriteFile(run / "B.java", kClass);
    ASSERT_EQ(RunIn(run.Path(), {"--yes", "--quiet", "--author", "Ann", "B.java"}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir / "src/sub/B.java"), ReadFile(run / "B.java"));
}

TEST_F(BatchPaths, ExcludesLeaveOutWalkedFiles) {
    WriteFile(dir / "src/sub/A.gen.java", kClass);
    fs::create_directories(dir / "src/build/generated");
    WriteFile(dir / "src/build/generated/G.java", kClass);
    struct {
        std::vector<std::string> excludes;
        std::string listed;
    } const cases[] = {
        {{}, "src/A.java\nsrc/build/generated/G.java\nsrc/sub/A.gen.java\nsrc/sub/B.java\n"},
        {{"build/**"}, "src/A.java\nsrc/sub/A.gen.java\nsrc/sub/B.java\n"},
        {{"**/generated/**", "*.gen.java"}, "src/A.java\nsrc/sub/B.java\n"},
        {{"sub", "build"}, "src/A.java\n"},
        {{"/A.java"}, "src/build/generated/G.java\nsrc/sub/A.gen.java\nsrc/sub/B.java\n"},
        {{"src/**"},
         "src/A.java\nsrc/build/generated/G.java\nsrc/sub/A.gen.java\nsrc/sub/B.java\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--list", "--no-ignore"};
        for (const std::string& pattern : c.excludes) {
            arguments.insert(arguments.end(), {"--exclude", pattern});
        }
        arguments.push_back("src");
        const TProcessResult result = RunIn(dir.Path(), arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.listed) << (c.excludes.empty() ? "" : c.excludes[0]);
    }
    // A file named itself is taken even when a pattern would leave it out.
    EXPECT_EQ(RunIn(dir.Path(), {"--list", "--exclude", "*.gen.java", "src/sub/A.gen.java"}).out,
              "src/sub/A.gen.java\n");
}

// Inside a git work tree the files git ignores are left out, by git's own rules: a .gitignore
// at the top and one below it; --no-ignore, or no git on the search path, takes them all.
TEST_F(BatchPaths, FilesGitIgnoresAreLeftOut) {
    if (!GitRuns()) {
        GTEST_SKIP() << "no git";
    }
    Git(dir.Path(), {"init", "-q"});
    fs::create_directories(dir / "build");
    fs::create_directories(dir / "src/local");
    WriteFile(dir / "build/X.java", kClass);
    WriteFile(dir / "src/A.gen.java", kClass);
    WriteFile(dir / "src/local/Y.java", kClass);
    WriteFile(dir / ".gitignore", "build/\n*.gen.java\n");
    WriteFile(dir / "src/.gitignore", "local/\n");
    const std::string all = "./L.java\n./Top.java\n./build/X.java\n./lib/C.java\n"
                            "./src/A.gen.java\n./src/A.java\n./src/local/Y.java\n"
                            "./src/sub/B.java\n";
    struct {
        std::string cwd;
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string listed;
    } const cases[] = {
        {"", {"."}, {}, "./L.java\n./Top.java\n./lib/C.java\n./src/A.java\n./src/sub/B.java\n"},
        {"src", {".", "../build"}, {}, "./A.java\n./sub/B.java\n"},
        {"", {"--no-ignore", "."}, {}, all},
        {"", {"."}, {"PATH=" + dir / "nogit"}, all},
        {"", {"build/X.java"}, {}, "build/X.java\n"}, // named itself
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--list"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const TProcessResult result = RunIn(dir / c.cwd, arguments, c.environment);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.listed) << c.arguments[0];
    }
    // A repository of its own inside an ignored folder (a build's checked-out dependency) is
    // left out with the folder, as git leaves it.
    fs::create_directories(dir / "build/dep");
    Git(dir / "build/dep", {"init", "-q"});
    WriteFile(dir / "build/dep/D.java", kClass);
    EXPECT_EQ(RunIn(dir.Path(), {"--list", "."}).out,
              "./L.java\n./Top.java\n./lib/C.java\n./src/A.java\n./src/sub/B.java\n");
    // Git will not judge a path inside a submodule: it is kept, and git still decides the rest.
    fs::create_directories(dir / "mod");
    WriteFile(dir / "mod/M.java", kClass);
    Git(dir.Path(), {"update-index", "--add", "--cacheinfo",
                     "160000,1111111111111111111111111111111111111111,mod"});
    EXPECT_EQ(RunIn(dir.Path(), {"--list", "."}).out,
              "./L.java\n./Top.java\n./lib/C.java\n./mod/M.java\n./src/A.java\n./src/sub/B.java\n");
    // Outside a work tree nothing is left out.
    TTempDir plain;
    WriteFile(plain / ".gitignore", "*.java\n");
    WriteFile(plain / "A.java", kClass);
    EXPECT_EQ(RunIn(plain.Path(), {"--list", "."}).out, "./A.java\n");
}

// Git judges each path as it is: a name that begins with ":" is no pathspec magic ("src/:x.java"
// is not "src/x.java", ":/T.java" not the top's T.java).
TEST_F(BatchPaths, NamesThatLookLikePathspecMagicAreJudgedAsThemselves) {
    if (!GitRuns()) {
        GTEST_SKIP() << "no git";
    }
    Git(dir.Path(), {"init", "-q"});
    fs::create_directories(dir / "src/:");
    WriteFile(dir / "src/:x.java", kClass);
    WriteFile(dir / "src/:/T.java", kClass);
    WriteFile(dir / ".gitignore", "x.java\n/src/T.java\n");
    EXPECT_EQ(RunIn(dir / "src", {"--list", "."}).out,
              "./:x.java\n./A.java\n./:/T.java\n./sub/B.java\n");
}

// In a hook git exports GIT_DIR (".git" in the main work tree, the linked one's own folder in
// a linked work tree) without GIT_WORK_TREE: the rules anchored at the top still hold for an
// operand below it.
TEST_F(BatchPaths, InAHookTheWorkTreeIsTheOneGitMeans) {
    if (!GitRuns()) {
        GTEST_SKIP() << "no git";
    }
    const std::vector<std::string> who = {"-c", "user.name=A", "-c", "user.email=a@b"};
    Git(dir.Path(), {"init", "-q"});
    WriteFile(dir / ".gitignore", "/src/gen/\n");
    Git(dir.Path(), {"add", ".gitignore"});
    std::vector<std::string> commit = who;
    commit.insert(commit.end(), {"commit", "-q", "-m", "x"});
    Git(dir.Path(), commit);
    Git(dir.Path(), {"worktree", "add", "-q", dir / "linked"});
    const std::string hook = dir / ".git/hooks/pre-commit";
    WriteFile(hook, "#!/bin/sh\n'" + kProgram + "' --list src > listed\n");
    ASSERT_EQ(::chmod(hook.c_str(), 0755), 0);
    commit.push_back("--allow-empty");
    for (const std::string& tree : {dir.Path(), dir / "linked"}) {
        fs::create_directories(tree + "/src/gen");
        WriteFile(tree + "/src/gen/G.java", kClass);
        WriteFile(tree + "/src/K.java", kClass);
        Git(tree, commit);
        EXPECT_EQ(ReadFile(tree + "/listed"),
                  tree == dir.Path() ? "src/A.java\nsrc/K.java\nsrc/sub/B.java\n" : "src/K.java\n")
            << tree;
    }
}

// Files inside a submodule are judged by the submodule's own rules, whichever operand
// reaches them.
TEST_F(BatchPaths, ASubmodulesFilesAreJudgedByItsOwnRules) {
    if (!GitRuns()) {
        GTEST_SKIP() << "no git";
    }
    const std::string source = dir / "libsource";
    fs::create_directories(source);
    Git(source, {"init", "-q"});
    WriteFile(source + "/.gitignore", "gen/\n");
    WriteFile(source + "/L.java", kClass);
    Git(source, {"add", "."});
    Git(source, {"-c", "user.name=A", "-c", "user.email=a@b", "commit", "-q", "-m", "x"});
    const std::string top = dir / "top";
    fs::create_directories(top);
    Git(top, {"init", "-q"});
    Git(top, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", source, "lib"});
    fs::create_directories(top + "/lib/gen");
    WriteFile(top + "/lib/gen/G.java", kClass);
    WriteFile(top + "/lib/K.java", kClass);
    EXPECT_EQ(RunIn(top, {"--list", "."}).out, "./lib/K.java\n./lib/L.java\n");
    EXPECT_EQ(RunIn(top, {"--list", "lib"}).out, "lib/K.java\nlib/L.java\n");
}

// The author: git's user.name for the first operand's work tree, else the login name;
// --author wins over both.
TEST_F(BatchPaths, TheAuthorDefaultsToGitsUserNameThenTheLoginName) {
    if (!GitRuns()) {
        GTEST_SKIP() << "no git";
    }
    fs::create_directories(dir / "home");
    const std::vector<std::string> bare = {"HOME=" + dir / "home", "GIT_CONFIG_NOSYSTEM=1",
                                           "XDG_CONFIG_HOME=" + dir / "home"};
    Git(dir / "src", {"init", "-q"});
    Git(dir / "src", {"config", "user.name", "Ann Git"});
    const auto authorOf = [&](const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment) {
        std::vector<std::string> command = {"--diff", "--precise", "--keep-line-ends"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const std::string diff = RunIn(dir.Path(), command, environment).out;
        const std::size_t at = diff.find("@author ");
        return at == std::string::npos ? std::string("?")
                                       : diff.substr(at + 8, diff.find('\n', at) - at - 8);
    };
    EXPECT_EQ(authorOf({"src/A.java", "lib"}, bare), "Ann Git");
    EXPECT_EQ(authorOf({"src"}, bare), "Ann Git");
    EXPECT_EQ(authorOf({"lib", "src"}, bare), LoginName());
    EXPECT_EQ(authorOf({"src"}, {"PATH=" + dir / "nogit"}), LoginName());
    EXPECT_EQ(authorOf({"--author", "Bo", "src"}, bare), "Bo");
}

// "-" rewrites standard input to standard output, byte for byte as a run writes the file, and
// writes nothing on disk; --stdin-filepath only names it.
TEST_F(BatchPaths, StandardInputIsFilteredAsAFileIsRewritten) {
    const std::string source =
        "package p;\r\n\r\npublic class A {\n  int f(int a) { return a; }\n}";
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, {"--careful"}, {"--precise", "--keep-line-ends"}}) {
        TTempDir run;
        WriteFile(run / "A.java", source);
        std::vector<std::string> arguments = mode;
        arguments.insert(arguments.end(), {"--author", "Ann", "--yes", "--quiet", "A.java"});
        ASSERT_EQ(RunIn(run.Path(), arguments).exitCode, 0);
        arguments.back() = "-";
        TTempDir empty;
        const TProcessResult filtered = RunIn(empty.Path(), arguments, {}, source);
        EXPECT_EQ(filtered.exitCode, 0) << filtered.err;
        EXPECT_EQ(filtered.out, ReadFile(run / "A.java"));
        EXPECT_EQ(ListFolder(empty.Path()), "");
    }
    const TProcessResult diff =
        RunIn(dir.Path(), {"--diff", "--stdin-filepath", "src/A.java", "-"}, {}, kClass);
    EXPECT_EQ(diff.exitCode, 0);
    EXPECT_TRUE(diff.out.starts_with("--- a/src/A.java\n+++ b/src/A.java\n")) << diff.out;
    // What precise mode cannot read goes back as it came, and the run fails.
    const TProcessResult unread =
        RunIn(dir.Path(), {"--precise", "--stdin-filepath", "B.java", "-"}, {}, "class B {\n");
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_EQ(unread.out, "class B {\n");
    EXPECT_EQ(unread.err, "quillmark-batch: Cannot read B.java as Java: line 1\n");
    // What is not text goes back as it came, named as a file that is not text is.
    const std::string binary("class B {}\n\0\x89", 13);
    const TProcessResult skipped =
        RunIn(dir.Path(), {"--stdin-filepath", "B.java", "-"}, {}, binary);
    EXPECT_EQ(skipped.exitCode, 0);
    EXPECT_EQ(skipped.out, binary);
    EXPECT_EQ(skipped.err, "quillmark-batch: Skipped B.java: not text\n");
    // Standard input that cannot be read is a failure with the reason, not an empty source.
    const TProcessResult folder = RunProgram(
        "/bin/sh", {"-c", "exec \"$0\" --stdin-filepath B.java - < \"$1\"", kProgram, dir / "src"});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.out, "");
    EXPECT_EQ(folder.err, "quillmark-batch: B.java: Is a directory\n");
    const TProcessResult twice = RunIn(dir.Path(), {"--list", "-", "src"});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_TRUE(twice.err.ends_with("\nTry 'quillmark-batch --help'.\n")) << twice.err;
}

// --check and --color hold for standard input as for files: the name (or the diff) of a source
// that would change and a failing check, nothing and success for one that would not.
TEST_F(BatchPaths, StandardInputIsCheckedAsAFileIs) {
    const std::string documented = RunIn(dir.Path(), {"--author", "Ann", "-"}, {}, kClass).out;
    const std::vector<std::string> named = {"--author", "Ann", "--stdin-filepath", "src/A.java"};
    struct {
        std::vector<std::string> options;
        std::string input;
        int exitCode;
        std::string out;
    } const cases[] = {
        {{"--check"}, kClass, 1, "src/A.java\n"},
        {{"--check"}, documented, 0, ""},
        {{"--check"}, "class B {\n", 2, ""}, // not read as Java: not checked
        {{"--check", "--diff"}, documented, 0, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = named;
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back("-");
        const TProcessResult result = RunIn(dir.Path(), arguments, {}, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.input;
        EXPECT_EQ(result.out, c.out) << c.input;
    }
    // The diff names the source as it names a file operand of that name, byte for byte.
    for (const std::string& name :
         {std::string("src/A.java"), std::string("./src/A.java"), dir / "src/A.java"}) {
        const TProcessResult file = RunIn(dir.Path(), {"--author", "Ann", "--diff", name});
        const TProcessResult filtered =
            RunIn(dir.Path(), {"--author", "Ann", "--diff", "--stdin-filepath", name, "-"}, {},
                  ReadFile(dir / "src/A.java"));
        EXPECT_EQ(filtered.out, file.out) << name;
    }
    std::vector<std::string> arguments = named;
    arguments.insert(arguments.end(), {"--check", "--diff", "--color=always", "-"});
    const TProcessResult diff = RunIn(dir.Path(), arguments, {}, kClass);
    EXPECT_EQ(diff.exitCode, 1);
    EXPECT_TRUE(diff.out.starts_with("\x1b[1m--- a/src/A.java")) << diff.out;
}

// COLUMNS, when set, is the width help wraps to, as GNU tools take it; otherwise 80 into a pipe.
// An option's description stands two blanks or more away from the option and its value, at
// every width, so that it never reads as part of the value ("--author TEXT Author for ...").
TEST_F(BatchPaths, HelpWrapsToColumns) {
    const std::regex row("  \\S+( \\S+)?(  +\\S.*)?");
    for (const auto& [environment, width] : {std::pair<std::string, std::size_t>{"COLUMNS=60", 60},
                                             {"COLUMNS=50", 50},
                                             {"COLUMNS=", 80},
                                             {"COLUMNS=wide", 80}}) {
        const TProcessResult help = RunIn(dir.Path(), {"--help"}, {environment});
        std::size_t widest = 0;
        for (std::size_t from = 0; from < help.out.size();) {
            const std::size_t end = help.out.find('\n', from);
            widest = std::max(widest, end - from);
            const std::string line = help.out.substr(from, end - from);
            if (line.starts_with("  -")) {
                EXPECT_TRUE(std::regex_match(line, row)) << environment << ": " << line;
            }
            from = end + 1;
        }
        EXPECT_LE(widest, width) << environment;
        EXPECT_GT(widest, width - 10) << environment;
    }
}

TEST_F(BatchPaths, SeveralMasksAndAMaskThatNamesNone) {
    WriteFile(dir / "src/D.jav", kClass);
    const TProcessResult both = RunIn(dir.Path(), {"--list", "--type", "*.java;*.jav", "src"});
    EXPECT_EQ(both.out, "src/A.java\nsrc/D.jav\nsrc/sub/B.java\n");
    for (const char* type : {"Java", "java files"}) {
        const TProcessResult refused = RunIn(dir.Path(), {"--list", "--type", type, "src"});
        EXPECT_EQ(refused.exitCode, 2) << type;
        EXPECT_EQ(refused.out, "");
        EXPECT_TRUE(refused.err.starts_with("quillmark-batch: --type ")) << refused.err;
        EXPECT_TRUE(refused.err.ends_with("\nTry 'quillmark-batch --help'.\n")) << refused.err;
    }
}

} // namespace
} // namespace quillmark
