#include "core/run/TreeRun.h"

#include "core/run/Rewrite.h"
#include "core/run/RewrittenFiles.h"
#include "core/run/vxUtils.h"
#include "platform/DirSearch.h"
#include "platform/LinkTarget.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace quillmark {

void ListTree(const TRunSettings& settings, TStringList& files, TFoldersNotRead* notRead) {
    BuildFileList(settings.root, settings.mask, files, notRead);
    if (files.Count() == 0) {
        return;
    }
    // The root is walked as the companion walks a folder operand, so git leaves out the same
    // files.
    TRunFiles walked;
    walked.AddFolder(StripTrailingBackslash(GetTruePathName(settings.root)), files, nullptr);
    if (DropIgnoredFiles(walked) > 0) {
        files = walked.Names();
    }
}

std::string DiffName(std::string_view fileName, std::size_t rootLength) {
    std::string rel(fileName.substr(rootLength + 1));
#ifdef _WIN32
    std::replace(rel.begin(), rel.end(), '\\', '/');
#endif
    return rel;
}

namespace {

// The path below resolvedRoot (a root with its links resolved, "" for "/") of the file a save of
// fileName writes, when fileName is a link whose target lies below that root; nothing otherwise.
std::optional<std::string> LinkTargetBelow(const std::string& fileName,
                                           const std::string& resolvedRoot) {
    const std::string saved = SavedFileName(fileName);
    if (saved != fileName && saved.size() > resolvedRoot.size() &&
        saved.starts_with(resolvedRoot) && saved[resolvedRoot.size()] == kPathSeparator) {
        return DiffName(saved, resolvedRoot.size());
    }
    return std::nullopt;
}

// A root with its links resolved, as LinkTargetBelow takes it.
std::string ResolvedRoot(const std::string& root) {
    return StripTrailingBackslash(ResolvedPath(root.empty() ? "/" : root));
}

// A listed file's path with every link on it resolved (empty when it does not resolve), to tell
// two names that reach one file through links from two hard links of it. Each folder is
// resolved once for all of its files; a file that is itself a link is resolved whole.
class TResolvedNames {
public:
    std::string Of(const std::string& fileName) {
        std::string saved = SavedFileName(fileName);
        const std::size_t cut = fileName.rfind(kPathSeparator);
        if (saved != fileName || cut == std::string::npos) {
            return saved != fileName ? saved : ResolvedPath(fileName);
        }
        auto [at, added] = FFolders.try_emplace(fileName.substr(0, cut));
        if (added) {
            at->second =
                ResolvedPath(at->first.empty() ? std::string(1, kPathSeparator) : at->first);
        }
        if (at->second.empty()) {
            return {};
        }
        return StripTrailingBackslash(at->second) + fileName.substr(cut);
    }

private:
    std::unordered_map<std::string, std::string> FFolders;
};

// The name a diff shows a listed file under: the name the save writes, relative to the root.
// A link's target when it lies below the root (the root's own links resolved), the listed name
// otherwise.
class TDiffNames {
public:
    explicit TDiffNames(const std::string& root)
        : FListRoot(StripTrailingBackslash(GetTruePathName(root))),
          FResolvedRoot(ResolvedRoot(FListRoot)) {}

    std::string Of(const std::string& fileName) const {
        return LinkTargetBelow(fileName, FResolvedRoot)
            .value_or(DiffName(fileName, FListRoot.size()));
    }

private:
    const std::string FListRoot;
    // Empty when the root is "/": every resolved path lies below it.
    const std::string FResolvedRoot;
};

// The diffs of the listed files in order while next allows, each shown under the name diffName
// gives it. A file that fails ends the diffs, or with the settings' goOnAfterFailure is handed
// on with its failure.
void DiffListed(const TRunSettings& settings, const TStringList& files,
                const std::function<bool(std::size_t entry)>& next,
                const std::function<std::string(std::size_t entry)>& diffName,
                const TDiffSink& sink) {
    TFileRewriter rewriter(settings);
    // A name shown once is not shown again: a link to a file of the tree shows as that file.
    // Nor is a file the run has already written under another name that leads to it through
    // symbolic links (a link out of its tree and its target, both listed), as the run writes it
    // once. Hard links are names of their own: the save writes the file once and every one of
    // its names changes, so each shows the change.
    std::unordered_set<std::string> shown;
    std::unordered_set<std::string> written;
    TResolvedNames resolvedNames;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        if (!next(i)) {
            return;
        }
        const std::string fileName(files.Strings(i));
        std::string rel = diffName(i);
        const std::string resolved = resolvedNames.Of(fileName);
        TFileDiff diff;
        try {
            if (shown.insert(rel).second && (resolved.empty() || written.insert(resolved).second)) {
                diff = DiffFile(fileName, rel, rewriter, nullptr);
            }
        } catch (...) {
            if (!settings.goOnAfterFailure) {
                throw;
            }
            diff.failure = std::current_exception();
        }
        if (!sink(fileName, diff)) {
            return;
        }
    }
}

bool Always(std::size_t) {
    return true;
}

} // namespace

void DiffTree(const TRunSettings& settings, const TDiffSink& sink) {
    DiffTree(settings, nullptr, sink);
}

void DiffTree(const TRunSettings& settings, TFoldersNotRead* notRead, const TDiffSink& sink) {
    TStringList files;
    ListTree(settings, files, notRead);
    DiffFiles(settings, files, Always, sink);
}

void DiffFiles(const TRunSettings& settings, const TStringList& files,
               const std::function<bool(std::size_t entry)>& next, const TDiffSink& sink) {
    const TDiffNames names(settings.root);
    DiffListed(
        settings, files, next,
        [&](std::size_t entry) { return names.Of(std::string(files.Strings(entry))); }, sink);
}

void DiffFiles(const TRunSettings& settings, const TRunFiles& files, const TDiffSink& sink) {
    // Each operand's folder with its links resolved, made when its first file comes.
    std::unordered_map<std::string, std::string> resolvedRoots;
    const auto diffName = [&](std::size_t entry) {
        std::string name = files.DiffNameOf(entry);
        // A file operand's links are judged against its own folder, as a walked file's against
        // its operand.
        const TRunFiles::TPlace place = files.PlaceOf(entry);
        const std::optional<std::string_view> walkedRoot = files.RootOf(entry);
        auto [at, added] =
            resolvedRoots.try_emplace(walkedRoot ? std::string(*walkedRoot) : place.folder);
        if (added) {
            at->second = ResolvedRoot(at->first);
        }
        // A link below the operand shows under its target's path instead of its own.
        const std::string& below = place.below;
        if (const std::optional<std::string> target =
                LinkTargetBelow(std::string(files.Names().Strings(entry)), at->second);
            target && name.ends_with(below)) {
            name.replace(name.size() - below.size(), below.size(), *target);
        }
        return name;
    };
    DiffListed(settings, files.Names(), Always, diffName, sink);
}

} // namespace quillmark
