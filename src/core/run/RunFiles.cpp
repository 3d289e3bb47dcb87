#include "core/run/RunFiles.h"

#include "core/run/ExcludePattern.h"
#include "core/run/vxUtils.h"
#include "platform/DirSearch.h"
#include "platform/FileErrors.h"
#include "platform/LinkTarget.h"
#include "platform/Programs.h"

#include <algorithm>

namespace quillmark {

namespace {

// The path with "/" between its components, whatever the system's separator.
std::string WithSlashes(std::string_view path) {
    std::string slashed(path);
#ifdef _WIN32
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
#endif
    return slashed;
}

bool IsSeparator(char c) {
    return HoldsPathSeparator(std::string_view(&c, 1));
}

// The operand without trailing separators; "" for the root itself.
std::string_view WithoutTrailingSeparators(std::string_view operand) {
    while (!operand.empty() && IsSeparator(operand.back())) {
        operand.remove_suffix(1);
    }
    return operand;
}

bool IsAbsolute(std::string_view name) {
#ifdef _WIN32
    return (name.size() >= 2 && name[1] == ':') || name.starts_with('\\') || name.starts_with('/');
#else
    return name.starts_with('/');
#endif
}

// Where the last separator of name ends: 0 when it has none.
std::size_t FolderPartSize(std::string_view name) {
    std::size_t size = name.size();
    while (size > 0 && !IsSeparator(name[size - 1])) {
        --size;
    }
    return size;
}

// What git said, one output line without its line end.
std::string FirstLine(const std::string& output) {
    return output.substr(0, output.find('\n'));
}

// Whether folder lies in a git work tree, as git tells it.
bool InWorkTree(const std::string& folder) {
    const TProgramResult result =
        ProgramRunner().Run({"git", "-C", folder, "rev-parse", "--is-inside-work-tree"}, {});
    return result.started && result.exitStatus == 0 && FirstLine(result.output) == "true";
}

// The fields of NUL-ended records, as "git check-ignore -z" writes them.
std::vector<std::string_view> NulFields(std::string_view output) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t nul = std::min(output.find('\0', at), output.size());
        fields.push_back(output.substr(at, nul - at));
        at = nul + 1;
    }
    return fields;
}

// Which of the paths below folder git ignores. Git answers path by path and gives up at one it
// will not judge (inside a submodule, whose own work tree decides it): that path and the rest
// of its folder are kept, and git is asked again about the paths after them. Where git cannot
// be run or the folder is in no work tree, nothing is ignored.
std::vector<bool> IgnoredBelow(const std::string& folder, const std::vector<std::string>& below) {
    std::vector<bool> ignored(below.size(), false);
    for (std::size_t from = 0; from < below.size();) {
        std::string input;
        for (std::size_t i = from; i < below.size(); ++i) {
            input.append(below[i]).push_back('\0');
        }
        const TProgramResult result = ProgramRunner().Run(
            {"git", "-C", folder, "check-ignore", "--stdin", "-z", "--verbose", "--non-matching"},
            input);
        if (!result.started) {
            break;
        }
        // Four fields a path: the ignore file, the line, the pattern and the path; no pattern
        // when none matches, and one that takes the path back starts with "!".
        const std::vector<std::string_view> fields = NulFields(result.output);
        const std::size_t answered = std::min(fields.size() / 4, below.size() - from);
        for (std::size_t k = 0; k < answered; ++k) {
            const std::string_view pattern = fields[4 * k + 2];
            ignored[from + k] = !pattern.empty() && pattern.front() != '!';
        }
        const bool finished = result.exitStatus == 0 || result.exitStatus == 1;
        if (finished || answered == below.size() - from ||
            (answered == 0 && from == 0 && !InWorkTree(folder))) {
            break;
        }
        const std::size_t refused = from + answered;
        const std::string_view path = below[refused];
        const std::string_view itsFolder = path.substr(0, path.rfind('/') + 1);
        from = refused + 1;
        while (from < below.size() && !itsFolder.empty() && below[from].starts_with(itsFolder)) {
            ++from;
        }
    }
    return ignored;
}

// The folder with every link on it resolved and a separator after it; empty when it does not
// resolve.
std::string ResolvedFolder(std::string_view folder) {
    std::string resolved = ResolvedPath(folder.empty() ? std::string(".") : std::string(folder));
    if (!resolved.empty() && !IsSeparator(resolved.back())) {
        resolved.push_back(kPathSeparator);
    }
    return resolved;
}

} // namespace

// A walk follows no link to a folder below its operand, so a file lies at its path below the
// operand's folder with that folder's links resolved: one resolve per operand, not per file. A
// link to a file is a name of its own here (the save and the diff take it to its target), so
// that what git ignores or keeps is decided for each name.
std::string TRunFiles::PathOf(std::string_view name, const TOperand& operand) const {
    if (operand.resolved.empty()) {
        return std::string(name);
    }
    const std::size_t cut = operand.walked ? operand.folder.size() + 1 : operand.folder.size();
    return operand.resolved + std::string(name.substr(std::min(cut, name.size())));
}

void TRunFiles::Append(std::string_view name, std::uint32_t operand) {
    // Both the name and the path it leads to, so that a name that does not resolve is still
    // listed once.
    std::string path = PathOf(name, FOperands[operand]);
    if (!FSeen.contains(path) && FSeen.emplace(name).second) {
        FSeen.emplace(std::move(path));
        FNames.Add(name);
        FOperandOf.push_back(operand);
    }
}

std::size_t TRunFiles::AddFolder(std::string_view folder, const TStringList& files,
                                 const std::function<bool(std::string_view below)>& keep) {
    const auto operand = static_cast<std::uint32_t>(FOperands.size());
    FOperands.push_back({std::string(folder), true,
                         ResolvedFolder(folder.empty() ? std::string_view("/") : folder)});
    const std::size_t before = Count();
    for (std::size_t i = 0; i < files.Count(); ++i) {
        const std::string_view name = files.Strings(i);
        if (!keep || keep(WithSlashes(name.substr(folder.size() + 1)))) {
            Append(name, operand);
        }
    }
    return Count() - before;
}

void TRunFiles::AddFile(std::string_view name) {
    const auto operand = static_cast<std::uint32_t>(FOperands.size());
    const std::string_view folder = name.substr(0, FolderPartSize(name));
    FOperands.push_back({std::string(folder), false, ResolvedFolder(folder)});
    Append(name, operand);
}

std::optional<std::string_view> TRunFiles::RootOf(std::size_t entry) const {
    const TOperand& operand = FOperands[FOperandOf[entry]];
    if (!operand.walked) {
        return std::nullopt;
    }
    return std::string_view(operand.folder);
}

TRunFiles::TPlace TRunFiles::PlaceOf(std::size_t entry) const {
    const TOperand& operand = FOperands[FOperandOf[entry]];
    const std::string_view name = FNames.Strings(entry);
    // A walked name has the folder and a separator ahead of it; a file operand's folder part
    // ends with its separator.
    const std::size_t cut = operand.walked ? operand.folder.size() + 1 : operand.folder.size();
    std::string folder = WithSlashes(WithoutTrailingSeparators(name.substr(0, cut)));
    if (folder.empty()) {
        folder.push_back(cut == 0 ? '.' : '/');
    }
    return {std::move(folder), WithSlashes(name.substr(cut))};
}

std::string TRunFiles::DiffNameOf(std::size_t entry) const {
    const std::string_view name = FNames.Strings(entry);
    if (IsAbsolute(name)) {
        return PlaceOf(entry).below;
    }
    // A name through a link to a folder shows under the path the link leads to, when that lies
    // below the current folder: git apply takes no path beyond a link.
    const TOperand& operand = FOperands[FOperandOf[entry]];
    const std::string here = ResolvedFolder(".");
    if (!here.empty() && operand.resolved.size() > here.size() &&
        operand.resolved.starts_with(here)) {
        const std::size_t cut = operand.walked ? operand.folder.size() + 1 : operand.folder.size();
        return WithSlashes(operand.resolved.substr(here.size()) + std::string(name.substr(cut)));
    }
    std::string_view relative = name;
    while (relative.size() > 2 && relative[0] == '.' && IsSeparator(relative[1])) {
        relative.remove_prefix(2);
    }
    // A path out of the current folder applies nowhere from it (git apply and patch refuse
    // ".."): it shows, as an absolute one does, below its operand's folder, so it applies there.
    if (relative.size() > 2 && relative[0] == '.' && relative[1] == '.' &&
        IsSeparator(relative[2])) {
        return PlaceOf(entry).below;
    }
    return WithSlashes(relative);
}

void TRunFiles::KeepOnly(const std::function<bool(std::size_t entry)>& keep) {
    TStringList names;
    std::vector<std::uint32_t> operandOf;
    for (std::size_t i = 0; i < Count(); ++i) {
        if (keep(i)) {
            names.Add(FNames.Strings(i));
            operandOf.push_back(FOperandOf[i]);
        }
    }
    FNames = std::move(names);
    FOperandOf = std::move(operandOf);
}

std::vector<TOperandRefusal> CollectRunFiles(const std::vector<std::string>& operands,
                                             const std::string& mask,
                                             const std::vector<std::string>& excludes,
                                             TRunFiles& files) {
    files = TRunFiles();
    std::vector<TOperandRefusal> refusals;
    const auto kept = [&](std::string_view below) {
        return std::none_of(excludes.begin(), excludes.end(),
                            [&](const std::string& pattern) { return ExcludedBy(pattern, below); });
    };
    for (const std::string& operand : operands) {
        int error = 0;
        switch (ExaminePath(operand, error)) {
        case TPathKind::Missing:
            refusals.push_back({operand, SystemErrorText(error)});
            break;
        case TPathKind::Other:
            refusals.push_back({operand, "Not a regular file or a folder"});
            break;
        case TPathKind::File:
            files.AddFile(operand);
            break;
        case TPathKind::Folder: {
            const std::string folder(WithoutTrailingSeparators(operand));
            TStringList found;
            AddMatchingFiles(folder, mask, found, &files.FoldersNotRead());
            files.AddFolder(folder, found, kept);
            break;
        }
        }
    }
    return refusals;
}

std::size_t DropIgnoredFiles(TRunFiles& files, bool namedToo) {
    // The walked files of each folder, by the first entry of their operand's run of entries;
    // with namedToo also each run of named files in one folder.
    std::vector<bool> ignored(files.Count(), false);
    std::size_t dropped = 0;
    for (std::size_t first = 0; first < files.Count();) {
        const bool walked = files.Walked(first);
        if (!walked && !namedToo) {
            ++first;
            continue;
        }
        const std::string folder = files.PlaceOf(first).folder;
        const std::optional<std::string_view> root = files.RootOf(first);
        const auto together = [&](std::size_t entry) {
            return files.Walked(entry) == walked &&
                   (walked ? files.RootOf(entry) == root : files.PlaceOf(entry).folder == folder);
        };
        std::size_t end = first;
        std::vector<std::string> below;
        for (; end < files.Count() && together(end); ++end) {
            below.push_back(files.PlaceOf(end).below);
        }
        const std::vector<bool> ignoredBelow = IgnoredBelow(folder, below);
        for (std::size_t i = first; i < end; ++i) {
            if (ignoredBelow[i - first]) {
                ignored[i] = true;
                ++dropped;
            }
        }
        first = end;
    }
    if (dropped > 0) {
        files.KeepOnly([&](std::size_t entry) { return !ignored[entry]; });
    }
    return dropped;
}

std::string GitUserName(const std::string& folder) {
    const TProgramResult result =
        ProgramRunner().Run({"git", "-C", folder, "config", "--get", "user.name"}, {});
    return result.started && result.exitStatus == 0 ? FirstLine(result.output) : std::string();
}

} // namespace quillmark
