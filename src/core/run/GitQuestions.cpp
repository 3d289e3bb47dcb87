#include "core/run/GitQuestions.h"

#include "platform/DirSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace quillmark {

namespace {

using TClock = std::chrono::steady_clock;

// The longest folder name git is asked in: git -C takes no longer one (and a name longer than
// the system takes would cost its whole length to look at, folder after folder).
#ifdef PATH_MAX
constexpr std::size_t kLongestGitFolder = PATH_MAX;
#else
constexpr std::size_t kLongestGitFolder = 4096;
#endif

// The lines of what git wrote, without their line ends.
std::vector<std::string> Lines(std::string_view output) {
    std::vector<std::string> lines;
    while (!output.empty()) {
        const std::size_t end = std::min(output.find('\n'), output.size());
        lines.emplace_back(output.substr(0, end));
        output.remove_prefix(std::min(end + 1, output.size()));
    }
    return lines;
}

// The fields of NUL-ended records, as git writes them with -z.
std::vector<std::string_view> NulFields(std::string_view output) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t nul = std::min(output.find('\0', at), output.size());
        fields.push_back(output.substr(at, nul - at));
        at = nul + 1;
    }
    return fields;
}

// git -C folder, then the arguments.
std::vector<std::string> GitIn(const std::string& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"git", "-C", folder});
    return arguments;
}

} // namespace

// A set of paths that looks up a string_view without making a string of it.
struct TPathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const {
        return std::hash<std::string_view>()(path);
    }
};
using TPathSet = std::unordered_set<std::string, TPathHash, std::equal_to<>>;

// What git ignores below an operand, by paths below it: files, and folders ("dir/") that it
// leaves out whole (a repository of its own inside an ignored folder).
struct TIgnoredPaths {
    TPathSet files;
    TPathSet folders;
    // The lengths the folders have, so that only prefixes of those lengths are looked up: the
    // time a path takes does not grow with the square of its depth.
    std::vector<std::size_t> folderLengths;

    // Adds the paths git listed, below prefix ("" or "dir/").
    void Add(std::string_view prefix, std::string_view listing) {
        for (const std::string_view path : NulFields(listing)) {
            std::string full = std::string(prefix).append(path);
            if (!full.ends_with('/')) {
                files.insert(std::move(full));
                continue;
            }
            if (std::find(folderLengths.begin(), folderLengths.end(), full.size()) ==
                folderLengths.end()) {
                folderLengths.push_back(full.size());
            }
            folders.insert(std::move(full));
        }
    }

    // Whether path lies in an ignored folder (or is one, ending in "/").
    bool InFolder(std::string_view path) const {
        return std::any_of(folderLengths.begin(), folderLengths.end(), [&](std::size_t length) {
            return length <= path.size() && path[length - 1] == '/' &&
                   folders.contains(path.substr(0, length));
        });
    }

    // Whether the file at path, or a folder it lies in, is ignored.
    bool Holds(std::string_view path) const { return files.contains(path) || InFolder(path); }
};

std::string GitTimeoutText(const TGitTimeout& timeout) {
    return "git " + timeout.question + " did not answer within " +
           std::to_string(timeout.limit.count()) + " s in " + timeout.folder;
}

std::chrono::seconds IgnoredFilesLimit(std::size_t files) {
    return std::chrono::seconds(10 + files / 1000);
}

TGitEnvironment GitEnvironment() {
    TGitEnvironment environment;
    if (std::getenv("GIT_DIR") == nullptr && std::getenv("GIT_WORK_TREE") == nullptr) {
        return environment;
    }
    // Asked here, in this program's own folder, as a command typed here would be.
    const TProgramResult result = ProgramRunner().Run(
        {{"git", "rev-parse", "--absolute-git-dir", "--show-toplevel", "--local-env-vars"}, {}, {}},
        kGitUserNameLimit);
    const std::vector<std::string> lines = Lines(result.output);
    if (!result.started || result.exitStatus != 0 || lines.size() < 2) {
        return environment;
    }
    environment.here = {"GIT_DIR=" + lines[0], "GIT_WORK_TREE=" + lines[1]};
    // The options given with "git -c" hold for a submodule too.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (lines[i] != "GIT_CONFIG_PARAMETERS" && lines[i] != "GIT_CONFIG_COUNT") {
            environment.nested.push_back(lines[i]);
        }
    }
    return environment;
}

TGitUserName AskGitUserName(const std::string& folder) {
    const TProgramResult result = ProgramRunner().Run(
        {GitIn(folder, {"config", "--get", "user.name"}), {}, GitEnvironment().here},
        kGitUserNameLimit);
    if (result.timedOut) {
        return {{}, TGitTimeout{"config user.name", folder, kGitUserNameLimit}};
    }
    if (!result.started || result.exitStatus != 0) {
        return {};
    }
    const std::vector<std::string> lines = Lines(result.output);
    return {lines.empty() ? std::string() : lines.front(), std::nullopt};
}

struct TGitIgnores::TQuestion {
    // The folder as the walk takes it, by which its files know their operand.
    std::string key;
    // The folder git is asked in.
    std::string folder;
    TClock::time_point start;
    std::unique_ptr<TRunningProgram> program;
};

TGitIgnores::TGitIgnores() : FEnvironment(GitEnvironment()) {}

TGitIgnores::~TGitIgnores() = default;

TGitIgnores::TQuestion
TGitIgnores::StartQuestion(std::string key, std::string folder,
                           const std::vector<std::string>& environment) const {
    // Without --directory: an ignored folder that holds a folder operand would otherwise be
    // named above the operand, which git cannot print relative to it.
    TProgramCall call{
        GitIn(folder, {"ls-files", "-z", "--others", "--ignored", "--exclude-standard"}),
        {},
        environment};
    TQuestion question{std::move(key), std::move(folder), TClock::now(), nullptr};
    question.program = ProgramRunner().Start(call);
    return question;
}

void TGitIgnores::Ask(std::string_view folder) {
    if (std::any_of(FQuestions.begin(), FQuestions.end(),
                    [&](const TQuestion& q) { return q.key == folder; })) {
        return;
    }
    FQuestions.push_back(StartQuestion(
        std::string(folder), folder.empty() ? "/" : std::string(folder), FEnvironment.here));
}

void TGitIgnores::AskNestedRepositories(
    const TQuestion& operand, const std::vector<std::string>& below, TIgnoredPaths& paths,
    const std::function<TProgramResult(TQuestion&, std::size_t)>& answer) const {
    // A folder below the operand that holds ".git" is the top of a repository of its own, which
    // git, asked about the operand, does not go into: it is asked there too, all such folders at
    // once, each with the count of files below it for its time. The files come in walk order,
    // so each folder is met once, as a step from the folder of the file before: no path is built
    // again from its start.
    struct TNested {
        TQuestion question;
        std::string prefix;
    };
    std::vector<TNested> nested;
    std::string top = operand.folder.ends_with('/') ? operand.folder : operand.folder + '/';
    const std::size_t base = top.size();
    std::string current; // the folder of the file before, below the operand, ending in "/"
    for (const std::string& path : below) {
        const std::string_view folder = std::string_view(path).substr(0, path.rfind('/') + 1);
        std::size_t common = static_cast<std::size_t>(
            std::mismatch(current.begin(), current.end(), folder.begin(), folder.end()).first -
            current.begin());
        common = common == 0 ? 0 : current.rfind('/', common - 1) + 1;
        current.resize(common);
        top.resize(base + common);
        for (std::size_t slash = folder.find('/', common); slash != std::string_view::npos;
             slash = folder.find('/', slash + 1)) {
            const std::string_view step = folder.substr(current.size(), slash + 1 - current.size());
            current.append(step);
            top.append(step);
            if (paths.InFolder(current)) {
                continue;
            }
            if (top.size() + 4 > kLongestGitFolder) {
                break; // nor any folder below it
            }
            int error = 0;
            top.append(".git");
            const bool repository = ExaminePath(top, error) != TPathKind::Missing;
            top.resize(top.size() - 4);
            if (repository) {
                nested.push_back(
                    {StartQuestion(operand.key, top.substr(0, top.size() - 1), FEnvironment.nested),
                     current});
            }
        }
    }
    for (TNested& repository : nested) {
        const auto count = static_cast<std::size_t>(
            std::count_if(below.begin(), below.end(), [&](const std::string& path) {
                return path.starts_with(repository.prefix);
            }));
        const TProgramResult result = answer(repository.question, count);
        if (result.exitStatus == 0) {
            paths.Add(repository.prefix, result.output);
        }
    }
}

std::size_t TGitIgnores::DropFrom(TRunFiles& files, bool namedToo) {
    // The folder each file is judged in: a walked file's operand, and with namedToo a named
    // file's own folder, asked about now.
    std::unordered_set<std::string> namedFolders;
    std::vector<std::string_view> judgedIn(files.Count());
    // The files judged in each asked folder, by their paths below it.
    std::unordered_map<std::string_view, std::vector<std::string>> walked;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        if (const std::optional<std::string_view> root = files.RootOf(i)) {
            judgedIn[i] = *root;
        } else if (namedToo) {
            judgedIn[i] = *namedFolders.insert(files.PlaceOf(i).folder).first;
            Ask(judgedIn[i]);
        } else {
            continue;
        }
        walked[judgedIn[i]].push_back(files.PlaceOf(i).below);
    }
    std::unordered_map<std::string_view, TIgnoredPaths> ignored;
    // Git's answer in time, or nothing (and the folder told) when it took longer.
    const auto answer = [&](TQuestion& question, std::size_t count) {
        const std::chrono::seconds limit = IgnoredFilesLimit(count);
        const TProgramResult result = question.program->Wait(question.start + limit);
        if (result.timedOut) {
            FTimeouts.push_back({"ls-files", question.folder, limit});
        }
        return result;
    };
    for (TQuestion& question : FQuestions) {
        const std::vector<std::string>& below = walked[question.key];
        const TProgramResult result = answer(question, below.size());
        TIgnoredPaths& paths = ignored[question.key];
        if (result.exitStatus == 0) {
            paths.Add("", result.output);
        }
        if (result.started && !result.timedOut) {
            AskNestedRepositories(question, below, paths, answer);
        }
    }
    if (!FTimeouts.empty()) {
        return 0;
    }
    std::vector<bool> drop(files.Count(), false);
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        const auto found =
            judgedIn[i].data() != nullptr ? ignored.find(judgedIn[i]) : ignored.end();
        if (found != ignored.end() && found->second.Holds(files.PlaceOf(i).below)) {
            drop[i] = true;
            ++dropped;
        }
    }
    if (dropped > 0) {
        files.KeepOnly([&](std::size_t entry) { return !drop[entry]; });
    }
    return dropped;
}

} // namespace quillmark
