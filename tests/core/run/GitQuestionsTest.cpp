#include "core/run/GitQuestions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::TTempDir;

// Answers each program run as told and keeps what it was asked.
class TScriptedRunner : public TProgramRunner {
public:
    std::unique_ptr<TRunningProgram> Start(const TProgramCall& call) override {
        calls.push_back(call.arguments);
        environments.push_back(call.environment);
        if (!script.empty()) {
            TProgramResult next = script.front();
            script.erase(script.begin());
            return std::make_unique<TEndedProgram>(next);
        }
        return std::make_unique<TEndedProgram>(answer);
    }
    // Answers for the first calls in order; answer for every later one.
    std::vector<TProgramResult> script;
    TProgramResult answer;
    std::vector<std::vector<std::string>> calls;
    std::vector<std::vector<std::string>> environments;
};

TStringList Found(const std::vector<std::string>& names) {
    TStringList list;
    for (const std::string& name : names) {
        list.Add(name);
    }
    return list;
}

std::vector<std::string> LsFilesIn(const std::string& folder) {
    return {"git", "-C", folder, "ls-files", "-z", "--others", "--ignored", "--exclude-standard"};
}

// Two folder operands and a file between them.
TRunFiles Sample(TGitIgnores& ignores) {
    TRunFiles files;
    ignores.Ask(".");
    files.AddFolder(".", Found({"./A.java", "./src/B.java", "./src/gen/G.java"}), nullptr);
    files.AddFile("src/B.java");
    ignores.Ask("/abs/tree");
    files.AddFolder("/abs/tree", Found({"/abs/tree/C.java", "/abs/tree/D.java"}), nullptr);
    return files;
}

// One git call per folder operand, asked before the walk; the files and folders it lists are
// left out, only of that operand's walked files.
TEST(GitIgnores, WhatGitListsIsLeftOut) {
    TScriptedRunner runner;
    const TScopedProgramRunner scoped(runner);
    runner.script = {{true, 0, std::string("src/gen/\0src/B.java\0", 20), false},
                     {true, 0, std::string("C.java\0:x.java\0", 15), false}};
    TGitIgnores ignores;
    TRunFiles files = Sample(ignores);
    ignores.Ask("."); // asked once per folder
    EXPECT_EQ(ignores.DropFrom(files), 3u);
    EXPECT_EQ(runner.calls,
              (std::vector<std::vector<std::string>>{LsFilesIn("."), LsFilesIn("/abs/tree")}));
    EXPECT_EQ(files.Names().Text(), "./A.java\r\nsrc/B.java\r\n/abs/tree/D.java\r\n");
    EXPECT_TRUE(ignores.Timeouts().empty());

    // No git, no work tree (128), or git ended by a signal: nothing is left out.
    for (const TProgramResult& answer :
         {TProgramResult{}, TProgramResult{true, 128, "x", false},
          TProgramResult{true, -1, std::string("A.java\0", 7), false}}) {
        runner.script.clear();
        runner.answer = answer;
        TGitIgnores again;
        TRunFiles all = Sample(again);
        EXPECT_EQ(again.DropFrom(all), 0u);
        EXPECT_EQ(all.Count(), 6u);
    }
}

// A git that did not answer in time is named, with its folder and time; nothing is left out.
TEST(GitIgnores, AGitPastItsTimeIsTold) {
    TScriptedRunner runner;
    const TScopedProgramRunner scoped(runner);
    runner.script = {{true, 0, "", false}, {true, -1, std::string("C.java\0", 7), true}};
    TGitIgnores ignores;
    TRunFiles files = Sample(ignores);
    EXPECT_EQ(ignores.DropFrom(files), 0u);
    ASSERT_EQ(ignores.Timeouts().size(), 1u);
    EXPECT_EQ(GitTimeoutText(ignores.Timeouts().front()),
              "git ls-files did not answer within 10 s in /abs/tree");
    EXPECT_EQ(IgnoredFilesLimit(12345), std::chrono::seconds(22));
}

// A folder below the operand that holds ".git" is a repository of its own: git is asked there
// too, and what it lists there is left out below that folder.
TEST(GitIgnores, ARepositoryBelowTheOperandIsAskedItself) {
    TTempDir dir;
    std::filesystem::create_directories(dir / "lib/.git");
    std::filesystem::create_directories(dir / "lib/gen");
    const std::string root = dir.Path();
    TScriptedRunner runner;
    const TScopedProgramRunner scoped(runner);
    runner.script = {{true, 0, "", false}, {true, 0, std::string("gen/G.java\0", 11), false}};
    TGitIgnores ignores;
    ignores.Ask(root);
    TRunFiles files;
    files.AddFolder(root, Found({root + "/A.java", root + "/lib/L.java", root + "/lib/gen/G.java"}),
                    nullptr);
    EXPECT_EQ(ignores.DropFrom(files), 1u);
    EXPECT_EQ(runner.calls,
              (std::vector<std::vector<std::string>>{LsFilesIn(root), LsFilesIn(root + "/lib")}));
    EXPECT_EQ(files.Names().Text(), root + "/A.java\r\n" + root + "/lib/L.java\r\n");
}

TEST(GitUserName, IsItsFirstLine) {
    TScriptedRunner runner;
    const TScopedProgramRunner scoped(runner);
    runner.answer = {true, 0, "Ann Git\n", false};
    EXPECT_EQ(AskGitUserName("-x").name, "Ann Git");
    EXPECT_EQ(runner.calls.back(),
              (std::vector<std::string>{"git", "-C", "-x", "config", "--get", "user.name"}));
    runner.answer = {true, 1, "", false};
    EXPECT_EQ(AskGitUserName(".").name, "");
    runner.answer = {};
    EXPECT_EQ(AskGitUserName(".").name, "");
    runner.answer = {true, -1, "Ann", true};
    const TGitUserName late = AskGitUserName("src");
    EXPECT_EQ(late.name, "");
    ASSERT_TRUE(late.timeout);
    EXPECT_EQ(GitTimeoutText(*late.timeout),
              "git config user.name did not answer within 5 s in src");
}

} // namespace
} // namespace quillmark
