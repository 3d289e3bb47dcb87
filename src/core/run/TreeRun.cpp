#include "core/run/TreeRun.h"

#include "core/run/GitQuestions.h"
#include "core/run/LoadJobs.h"
#include "core/run/Rewrite.h"
#include "core/run/RewrittenFiles.h"
#include "core/run/vxUtils.h"
#include "platform/DirSearch.h"
#include "platform/LinkTarget.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmark {

void ListTree(const TRunSettings& settings, TStringList& files, TFoldersNotRead* notRead) {
    // The root is walked as the companion walks a folder operand, so git leaves out the same
    // files; git is asked before the walk and answers beside it.
    const std::string root = StripTrailingBackslash(GetTruePathName(settings.root));
    TGitIgnores ignores;
    ignores.Ask(root);
    BuildFileList(settings.root, settings.mask, files, notRead);
    if (files.Count() == 0) {
        return;
    }
    TRunFiles walked;
    walked.AddFolder(root, files, nullptr);
    const std::size_t dropped = ignores.DropFrom(walked);
    if (!ignores.Timeouts().empty()) {
        // Without git's answer the files it ignores cannot be told from the rest: none is
        // taken, and the root is told as a folder that could not be read in time.
        files.Clear();
        if (notRead != nullptr) {
            notRead->push_back({settings.root, ETIMEDOUT});
        }
    } else if (dropped > 0) {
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
    // One rewriter for each worker: each keeps the room of the files it read for the next.
    const std::size_t jobs = std::max<std::size_t>(1, settings.jobs);
    std::vector<TFileRewriter> rewriters(jobs, TFileRewriter(settings));
    // A name shown once is not shown again: a link to a file of the tree shows as that file.
    // Nor is a file the run has already written under another name that leads to it through
    // symbolic links (a link out of its tree and its target, both listed), as the run writes it
    // once. Hard links are names of their own: the save writes the file once and every one of
    // its names changes, so each shows the change. Which name shows is decided in list order,
    // before its diff is made.
    std::unordered_set<std::string> shown;
    std::unordered_set<std::string> written;
    TResolvedNames resolvedNames;
    // The files whose diffs are made ahead of the one shown next, each in its slot.
    struct TSlot {
        std::string fileName;
        std::string rel;
        bool shows = false;
        TFileDiff diff;
    };
    const std::size_t window = 4 * jobs;
    std::vector<TSlot> slots(window);
    TOrderedSteps steps;
    steps.prepare = [&](std::size_t entry) {
        TSlot& slot = slots[entry % window];
        slot.fileName = files.Strings(entry);
        slot.rel = diffName(entry);
        const std::string resolved = resolvedNames.Of(slot.fileName);
        slot.shows =
            shown.insert(slot.rel).second && (resolved.empty() || written.insert(resolved).second);
        slot.diff = {};
    };
    steps.compute = [&](std::size_t entry, std::size_t worker) {
        TSlot& slot = slots[entry % window];
        try {
            if (slot.shows) {
                slot.diff = DiffFile(slot.fileName, slot.rel, rewriters[worker], nullptr);
            }
        } catch (...) {
            slot.diff.failure = std::current_exception();
        }
    };
    // A file's turn comes (next) before its failure ends the run, as in a run on one thread.
    steps.deliver = [&](std::size_t entry) {
        const TSlot& slot = slots[entry % window];
        if (!next(entry)) {
            return false;
        }
        if (slot.diff.failure && !settings.goOnAfterFailure) {
            std::rethrow_exception(slot.diff.failure);
        }
        return sink(slot.fileName, slot.diff);
    };
    RunOrderedJobs(files.Count(), jobs, window, steps);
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
