// quillmark-batch --diff and --keep-line-ends: the preview applied by git apply and by patch gives
// what a real run writes, and a preview writes nothing.
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::TTempDir;
using test::WriteFile;

const std::string kProgram = QUILLMARK_BATCH;

// Files with every kind of line end, a last line without one, what careful mode leaves out,
// names git quotes, names with a space or a tab, files with nothing to comment, and files that
// precise mode documents only at a wider level than its default.
const std::vector<std::pair<std::string, std::string>> kTree = {
    {"A.java", "public class A {\n    protected int x;\n    void f(int a) {}\n}\n"},
    {"CrLf.java", "public class B {\r\n  public int y;\r\n}\r\n"},
    {"Mixed.java", "// m\rpublic class C {\r\n protected int z;\n}"},
    {"sub/Careful.java", "/** Doc. */\nclass D {\n/* int x;\nint y; */\n  String s = \"{\";\n}\n"},
    {"sub/\xc3\x9c b.java", "class E {\n  int f() { return 1; }\n}\n"},
    {"sub dir/S p.java", "class S {\n  int s;\n}\n"},
    {"sub/T\tab.java", "public class T {\n}\n"},
    {"sub/Nothing.java", "// nothing to comment\n"},
    {"Empty.java", ""},
};

std::vector<std::string> With(std::vector<std::string> options, const std::string& root) {
    options.push_back(root);
    return options;
}

void LayDown(const std::string& root) {
    for (const auto& [name, bytes] : kTree) {
        std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
        WriteFile(root + "/" + name, bytes);
    }
}

// Every file of the tree, by name, with its bytes.
std::string Contents(const std::string& root) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            all += entry.path().string().substr(root.size()) + ":\n" +
                   ReadFile(entry.path().string()) + "\n";
        }
    }
    return all;
}

// Sets every file's modification time to one long ago and gives the files' times.
std::string AgeAndTimes(const std::string& root, bool age) {
    std::string times;
    for (const auto& [name, bytes] : kTree) {
        const std::string path = root + "/" + name;
        if (age) {
            const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
            EXPECT_EQ(::utimes(path.c_str(), old), 0);
        }
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        times += name + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return times;
}

// Applies the diff in root with a shell command that reads it from standard input.
void Apply(const std::string& command, const std::string& root, const std::string& diff) {
    const auto result = RunProgram("/bin/sh", {"-c", "cd \"$0\" && " + command, root}, diff);
    EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.out << result.err;
}

TEST(BatchDiff, AppliedWithGitOrPatchGivesWhatTheRunWrites) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--mode", "classic", "--line-ends", "crlf"},
          {"--careful", "--line-ends", "crlf"},
          {"--mode", "classic"},
          {"--careful", "--keep-line-ends"},
          {"--precise", "--line-ends", "crlf"},
          {}}) {
        std::string label;
        for (const std::string& option : options) {
            label += option + " ";
        }
        TTempDir dir;
        for (const char* copy : {"run", "git", "patch"}) {
            LayDown(dir / copy);
        }
        const std::string before = Contents(dir / "git");
        const std::string times = AgeAndTimes(dir / "git", true);
        std::vector<std::string> diffOptions = options;
        diffOptions.push_back("--diff");
        const auto diff = RunProgram(kProgram, With(diffOptions, dir / "git"));
        ASSERT_EQ(diff.exitCode, 0) << label << diff.err;
        EXPECT_EQ(diff.err, "") << label;
        // The preview wrote nothing.
        EXPECT_EQ(Contents(dir / "git"), before) << label;
        EXPECT_EQ(AgeAndTimes(dir / "git", false), times) << label;

        std::vector<std::string> runOptions = options;
        runOptions.insert(runOptions.end(), {"--yes", "--quiet"});
        const auto run = RunProgram(kProgram, With(runOptions, dir / "run"));
        ASSERT_EQ(run.exitCode, 0) << label << run.err;
        Apply("git apply --whitespace=nowarn", dir / "git", diff.out);
        Apply("patch -p1 --quiet --batch", dir / "patch", diff.out);
        EXPECT_EQ(Contents(dir / "git"), Contents(dir / "run")) << label << diff.out;
        EXPECT_EQ(Contents(dir / "patch"), Contents(dir / "run")) << label << diff.out;
    }
}

// A file that precise mode cannot read is named and left out of the preview, and the preview
// still gives what the run writes; both fail.
TEST(BatchDiff, PreciseNamesAFileItCannotReadAndLeavesItOut) {
    TTempDir dir;
    for (const char* copy : {"run", "git"}) {
        std::filesystem::create_directory(dir / copy);
        WriteFile(dir / copy + "/A.java", "public class A {\n    int x;\n}\n");
        WriteFile(dir / copy + "/Bad.java", "class Bad {\n    void f( {\n}\n");
    }
    const std::string before = Contents(dir / "git");
    const auto diff = RunProgram(kProgram, {"--diff", "--precise", dir / "git"});
    EXPECT_EQ(diff.exitCode, 1);
    EXPECT_EQ(diff.err,
              "quillmark-batch: Cannot read " + dir / "git/Bad.java" + " as Java: line 2\n");
    EXPECT_NE(diff.out.find("--- a/A.java\n"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("Bad.java"), std::string::npos) << diff.out;
    EXPECT_EQ(Contents(dir / "git"), before);
    const auto run = RunProgram(kProgram, {"--yes", "--quiet", "--precise", dir / "run"});
    EXPECT_EQ(run.exitCode, 1);
    Apply("git apply --whitespace=nowarn", dir / "git", diff.out);
    EXPECT_EQ(Contents(dir / "git"), Contents(dir / "run")) << diff.out;
}

// With kept line ends a file of LF or CR LF lines gains lines only; a file that would not
// change is neither in the diff nor written, and is counted apart from the files changed.
TEST(BatchDiff, KeptLineEndsShowOnlyAddedLinesAndLeaveUnchangedFilesAlone) {
    TTempDir dir;
    LayDown(dir.Path());
    const auto diff =
        RunProgram(kProgram, {"--diff", "--mode", "classic", "--keep-line-ends", dir.Path()});
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    // Only the file with a lone CR has a line that changes (the CR stays inside it).
    std::string file;
    for (std::size_t from = 0; from < diff.out.size();) {
        const std::size_t end = diff.out.find('\n', from);
        const std::string line = diff.out.substr(from, end - from);
        from = end == std::string::npos ? diff.out.size() : end + 1;
        if (line.starts_with("--- ")) {
            file = line;
        } else if (line.starts_with("-")) {
            EXPECT_EQ(file, "--- a/Mixed.java") << line << "\n" << diff.out;
        }
    }
    EXPECT_EQ(diff.out.find("Nothing.java"), std::string::npos) << diff.out;
    // A name with a space ends with a tab, as git writes it, so that patch reads it whole.
    EXPECT_NE(diff.out.find("+++ \"b/sub/\\303\\234 b.java\"\t\n"), std::string::npos) << diff.out;

    const std::string times = AgeAndTimes(dir.Path(), true);
    const auto run =
        RunProgram(kProgram, {"--yes", "--mode", "classic", "--keep-line-ends", dir.Path()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err == "7 files changed, 2 already documented\n") << run.err;
    const std::string after = AgeAndTimes(dir.Path(), false);
    for (const char* name : {"sub/Nothing.java", "Empty.java"}) {
        const std::string line = std::string(name) + " 1000000000.0\n";
        EXPECT_NE(after.find(line), std::string::npos) << name << after;
    }
    EXPECT_EQ(after.find("A.java 1000000000.0\n"), std::string::npos) << after;
    EXPECT_EQ(ReadFile(dir / "sub/Nothing.java"), "// nothing to comment\n");
}

// Links in the tree: a link to a file of the tree shows as that file, once; a file with two
// hard links changes under both names, so both show it. git apply and patch then give what the
// run writes.
TEST(BatchDiff, LinksShowUnderTheNamesTheRunWrites) {
    TTempDir dir;
    for (const char* copy : {"run", "git", "patch"}) {
        const std::string root = dir / copy;
        std::filesystem::create_directories(root + "/sub");
        WriteFile(root + "/Target.java", "public class T {\n}\n");
        ASSERT_EQ(::symlink("Target.java", (root + "/Link.java").c_str()), 0);
        WriteFile(root + "/sub/A.java", "public class A {\n}\n");
        ASSERT_EQ(::link((root + "/sub/A.java").c_str(), (root + "/B.java").c_str()), 0);
    }
    const auto diff = RunProgram(kProgram, {"--diff", "--keep-line-ends", dir / "git"});
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    for (const char* name : {"B.java", "Target.java", "sub/A.java"}) {
        const std::string header = std::string("+++ b/") + name + "\n";
        EXPECT_NE(diff.out.find(header), std::string::npos) << name << "\n" << diff.out;
        EXPECT_EQ(diff.out.find(header), diff.out.rfind(header)) << name << "\n" << diff.out;
    }
    EXPECT_EQ(diff.out.find("Link.java"), std::string::npos) << diff.out;

    const auto run = RunProgram(kProgram, {"--yes", "--quiet", "--keep-line-ends", dir / "run"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Apply("git apply", dir / "git", diff.out);
    Apply("patch -p1 --quiet --batch", dir / "patch", diff.out);
    EXPECT_EQ(Contents(dir / "git"), Contents(dir / "run")) << diff.out;
    EXPECT_EQ(Contents(dir / "patch"), Contents(dir / "run")) << diff.out;
}

// A link to a file outside the tree shows under its own name: the run rewrites its target.
TEST(BatchDiff, ALinkOutOfTheTreeShowsUnderItsOwnName) {
    TTempDir dir;
    std::filesystem::create_directories(dir / "outside");
    std::filesystem::create_directories(dir / "root");
    WriteFile(dir / "outside/O.java", "public class O {\n}\n");
    ASSERT_EQ(::symlink((dir / "outside/O.java").c_str(), (dir / "root/Out.java").c_str()), 0);
    const auto diff = RunProgram(kProgram, {"--diff", "--keep-line-ends", dir / "root"});
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_TRUE(diff.out.starts_with("--- a/Out.java\n+++ b/Out.java\n")) << diff.out;
}

// Files named on the command line as the run takes them: a link named beside its target shows
// once, under the target's name; a link out of its folder shows under its own name, and its
// target named again shows no second time. The check names each file once.
TEST(BatchDiff, AFileNamedAlsoThroughALinkShowsOnce) {
    TTempDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_directories(dir / "out");
    WriteFile(dir / "Target.java", "public class T {\n}\n");
    WriteFile(dir / "out/O.java", "public class O {\n}\n");
    ASSERT_EQ(::symlink("Target.java", (dir / "Link.java").c_str()), 0);
    ASSERT_EQ(::symlink("../out/O.java", (dir / "sub/Out.java").c_str()), 0);
    const std::vector<std::string> operands = {"Link.java", "Target.java", "sub/Out.java",
                                               "out/O.java"};
    std::vector<std::string> diffArguments = {"-C", dir.Path(), kProgram, "--diff"};
    diffArguments.insert(diffArguments.end(), operands.begin(), operands.end());
    const auto diff = RunProgram("/usr/bin/env", diffArguments);
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    for (const char* shown : {"Target.java", "sub/Out.java"}) {
        const std::string header = std::string("+++ b/") + shown + "\n";
        EXPECT_NE(diff.out.find(header), std::string::npos) << shown << "\n" << diff.out;
        EXPECT_EQ(diff.out.find(header), diff.out.rfind(header)) << shown << "\n" << diff.out;
    }
    EXPECT_EQ(diff.out.find("Link.java"), std::string::npos) << diff.out;
    EXPECT_EQ(diff.out.find("out/O.java"), std::string::npos) << diff.out;
    diffArguments[3] = "--check";
    const auto check = RunProgram("/usr/bin/env", diffArguments);
    EXPECT_EQ(check.exitCode, 1) << check.err;
    EXPECT_EQ(check.out, "Link.java\nsub/Out.java\n");
}

// A file that is not text is named on standard error and left alone by the preview and the
// run; quiet mode says nothing of it.
TEST(BatchDiff, AFileThatIsNotTextIsNamedAndLeftAlone) {
    TTempDir dir;
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    WriteFile(dir / "A.java", "public class A {\n}\n");
    WriteFile(dir / "I.png", png);
    const std::string skipped = "quillmark-batch: Skipped " + (dir / "I.png") + ": not text\n";
    const auto diff = RunProgram(kProgram, {"--diff", "--type", "*.*", dir.Path()});
    EXPECT_EQ(diff.exitCode, 0) << diff.err;
    EXPECT_EQ(diff.err, skipped);
    EXPECT_EQ(diff.out.find("I.png"), std::string::npos) << diff.out;
    const auto run = RunProgram(kProgram, {"--yes", "--type", "*.*", dir.Path()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(skipped), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("1 file changed; 1 comment added; 1 file skipped: not text\n"))
        << run.err;
    EXPECT_EQ(ReadFile(dir / "I.png"), png);
    const auto quiet = RunProgram(kProgram, {"--yes", "--quiet", "--type", "*.*", dir.Path()});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
}

TEST(BatchDiff, ExitCodes) {
    TTempDir dir;
    WriteFile(dir / "A.java", "// nothing to comment\n");
    const auto empty = RunProgram(kProgram, {"--diff", "--keep-line-ends", dir.Path()});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");
    const auto full = RunProgram(kProgram, {"--diff", "--line-ends", "crlf", dir.Path()});
    EXPECT_EQ(full.exitCode, 0) << full.err;
    EXPECT_NE(full.out, "");
    // A file that cannot be read is named with the reason, and the preview goes on without it.
    WriteFile(dir / "B.java", "class B {\n}\n");
    ASSERT_EQ(::chmod((dir / "B.java").c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto failed =
        test::RunProgramUnprivileged(kProgram, {"--diff", "--line-ends", "crlf", dir.Path()});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, full.out);
    EXPECT_EQ(failed.err, "quillmark-batch: " + dir / "B.java" + ": Permission denied\n");
    // --diff and --list are one or the other.
    const auto both = RunProgram(kProgram, {"--diff", "--list", dir.Path()});
    EXPECT_EQ(both.exitCode, 2);
}

} // namespace
} // namespace quillmark
