// What a run asks git: which of the files it walked git ignores, and the user's name for the
// author. Each question has a time to be answered in; a git that takes longer is ended, with
// every program it started, and the question is told as not answered.
#pragma once

#include "core/run/RunFiles.h"
#include "platform/Programs.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

struct TIgnoredPaths;

// A question git did not answer in its time: what git was asked ("ls-files"), in which folder,
// and how long it had.
struct TGitTimeout {
    std::string question;
    std::string folder;
    std::chrono::seconds limit{0};
};

// "git ls-files did not answer within 12 s in src".
std::string GitTimeoutText(const TGitTimeout& timeout);

// The time git has to tell the user's name.
constexpr std::chrono::seconds kGitUserNameLimit{5};

// How long git has to list the files it ignores below a folder where the walk found files:
// ten seconds, and one more for each thousand of them.
std::chrono::seconds IgnoredFilesLimit(std::size_t files);

// The environment git is run with, so that it means the work tree a git command typed in this
// program's current folder would mean. A hook of git's runs with GIT_DIR set, often relative
// (".git") and without GIT_WORK_TREE, which makes the current folder the top of the work tree:
// git asked in another folder (git -C) would take that folder for the top, or find no
// repository at all. So where either is set, git is asked once, here, for both as absolute paths.
struct TGitEnvironment {
    // The changes ("NAME=value") for git asked about this work tree.
    std::vector<std::string> here;
    // The variables removed for git asked about a repository of its own below it (a submodule),
    // as git itself removes them when it goes into one: its own repository decides there.
    std::vector<std::string> nested;
};
TGitEnvironment GitEnvironment();

// Git's user.name for the work tree that holds folder; empty when git cannot be run, the folder
// is in no work tree that sets one, it is empty, or git did not answer in time (then told).
struct TGitUserName {
    std::string name;
    std::optional<TGitTimeout> timeout;
};
TGitUserName AskGitUserName(const std::string& folder);

// The files git ignores below the folder operands of a run, asked of git while the walk runs:
// "git ls-files --others --ignored --exclude-standard" once per folder operand, and once more
// in each repository of its own below it (a submodule, a clone inside the tree), whose own rules
// decide the files inside it. Ignored are the files git does not track and its ignore rules
// leave out. Where git cannot be run or a folder is in no work tree, nothing is left out there.
class TGitIgnores {
public:
    TGitIgnores();
    ~TGitIgnores();
    TGitIgnores(const TGitIgnores&) = delete;
    TGitIgnores& operator=(const TGitIgnores&) = delete;

    // Starts asking git about the tree below folder, as the walk takes it (trailing separators
    // dropped, "" for the root), before it is walked; a folder asked about already is not asked
    // again.
    void Ask(std::string_view folder);

    // Waits for git's answers and leaves out of files each walked file git ignores, and with
    // namedToo each file named as an operand that git ignores in its folder; gives the number
    // left out. A folder whose git did not answer in time keeps its files and is named
    // in Timeouts().
    std::size_t DropFrom(TRunFiles& files, bool namedToo = false);

    const std::vector<TGitTimeout>& Timeouts() const { return FTimeouts; }

private:
    struct TQuestion;
    TQuestion StartQuestion(std::string key, std::string folder,
                            const std::vector<std::string>& environment) const;
    void AskNestedRepositories(
        const TQuestion& operand, const std::vector<std::string>& below, TIgnoredPaths& paths,
        const std::function<TProgramResult(TQuestion&, std::size_t)>& answer) const;

    TGitEnvironment FEnvironment;
    std::vector<TQuestion> FQuestions;
    std::vector<TGitTimeout> FTimeouts;
};

} // namespace quillmark
