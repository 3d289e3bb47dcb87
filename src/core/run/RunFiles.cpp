#include "core/run/RunFiles.h"

#include "core/run/ExcludePattern.h"
#include "core/run/GitQuestions.h"
#include "core/run/vxUtils.h"
#include "platform/DirSearch.h"
#include "platform/FileErrors.h"
#include "platform/LinkTarget.h"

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
                                             TRunFiles& files, TGitIgnores* ignores) {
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
            if (ignores != nullptr) {
                ignores->Ask(folder);
            }
            TStringList found;
            AddMatchingFiles(folder, mask, found, &files.FoldersNotRead());
            files.AddFolder(folder, found, kept);
            break;
        }
        }
    }
    return refusals;
}

} // namespace quillmark
