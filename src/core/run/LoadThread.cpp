#include "core/run/LoadThread.h"

#include "core/run/LoadJobs.h"
#include "core/run/TreeRun.h"
#include "core/run/vxUtils.h"
#include "platform/FileErrors.h"

#include <algorithm>
#include <stdexcept>

namespace quillmark {

namespace {

std::size_t CheckedJobs(std::size_t jobs) {
    if (jobs < 1) {
        throw std::invalid_argument("a run needs at least one job");
    }
    return jobs;
}

} // namespace

// A copy of files, which the workers add to in the order they finish, in list order.
template <class TFile>
std::vector<TFile> TLoadThread::InListOrder(const std::vector<TFile>& files) const {
    std::vector<TFile> copy;
    {
        const std::lock_guard lock(FFoundMutex);
        copy = files;
    }
    std::sort(copy.begin(), copy.end(),
              [](const TFile& a, const TFile& b) { return a.entry < b.entry; });
    return copy;
}

TLoadThread::TLoadThread(const TRunSettings& settings)
    : FRoot(settings.root), FMask(settings.mask), FAuthor(settings.author),
      FVersion(settings.version), FCommentMode(settings.mode), FLevel(settings.level),
      FMarkdownDocComments(settings.markdownDocComments),
      FIncludeGenerated(settings.includeGenerated), FLineEnds(settings.lineEnds),
      FJobs(CheckedJobs(settings.jobs)), FGoOnAfterFailure(settings.goOnAfterFailure) {}

TLoadThread::TLoadThread(const TRunSettings& settings, TRunFiles files) : TLoadThread(settings) {
    FGiven = std::move(files);
}

TLoadThread::~TLoadThread() {
    TerminateAndWait();
}

TLeftOutCounts TLoadThread::LeftOut() const {
    TLeftOutCounts sum;
    for (const TFileRewriter& rewriter : FRewriters) {
        sum += rewriter.LeftOut();
    }
    return sum;
}

TPreciseCounts TLoadThread::Precise() const {
    TPreciseCounts sum;
    for (const TFileRewriter& rewriter : FRewriters) {
        sum += rewriter.Precise();
    }
    return sum;
}

std::vector<TLoadThread::TUnreadableFile> TLoadThread::Unreadable() const {
    return InListOrder(FUnreadable);
}

std::vector<TLoadThread::TFailedFile> TLoadThread::Failures() const {
    return InListOrder(FFailures);
}

std::vector<std::string> TLoadThread::NotText() const {
    std::vector<std::pair<std::size_t, std::string>> files;
    {
        const std::lock_guard lock(FFoundMutex);
        files = FNotText;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    names.reserve(files.size());
    for (auto& file : files) {
        names.push_back(std::move(file.second));
    }
    return names;
}

std::string TLoadThread::FirstWithStaleTags() const {
    const std::lock_guard lock(FFoundMutex);
    return FFirstStale == SIZE_MAX ? std::string() : std::string(FFiles.Strings(FFirstStale));
}

void TLoadThread::Execute() {
    if (FGiven) {
        FFiles = FGiven->Names();
        FFoldersNotRead = FGiven->FoldersNotRead();
    } else {
        ListTree({.root = FRoot, .mask = FMask}, FFiles, &FFoldersNotRead);
        FListRoot = StripTrailingBackslash(GetTruePathName(FRoot));
    }
    // Count() also completes the list's index of lines, so from here on the workers only read it.
    FCount = static_cast<std::int32_t>(FFiles.Count());
    FListed.store(true, std::memory_order_release);
    // One rewriter for each worker RunJobs starts: never more than there are files, whatever the
    // number of jobs asked for.
    const std::size_t workers = std::max<std::size_t>(1, std::min(FJobs, FFiles.Count()));
    FRewriters.assign(workers, TFileRewriter(FAuthor, FVersion, FCommentMode, FLineEnds, FLevel,
                                             FMarkdownDocComments, FIncludeGenerated));
    const TJobsOutcome outcome = RunJobs(
        FFiles.Count(), FJobs, [this] { return Terminated(); },
        [this](std::size_t entry, std::size_t worker) {
            Report(static_cast<std::int32_t>(entry) + 1, FCount);
            ProcessFile(entry, FRewriters[worker]);
        });
    FRewritten = outcome.completed - FUnreadable.size() - FFailures.size() - FNotText.size();
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
}

void TLoadThread::ProcessFile(std::size_t entry, TFileRewriter& rewriter) {
    std::string fileName(FFiles.Strings(entry));
    TFileOutcome outcome;
    const TFileRewriter::TCounts countsBefore = rewriter.Counts();
    try {
        outcome = quillmark::ProcessFile(fileName, rewriter, &FRewrittenFiles,
                                         FGiven ? FGiven->RootOf(entry) : FListRoot);
    } catch (const EFDamagedError&) {
        // Counted here, as only the first failure in list order travels on.
        ++FDamaged;
        SetAsideFailure(entry, std::move(fileName), rewriter, countsBefore);
        return;
    } catch (...) {
        SetAsideFailure(entry, std::move(fileName), rewriter, countsBefore);
        return;
    }
    if (outcome.changed) {
        ++FChanged;
        ReportChanged(static_cast<std::int32_t>(entry) + 1);
    }
    // A file left alone as not text, like one not read as Java, is not among the files rewritten.
    FDoneWithoutSave += outcome.saved || outcome.unreadableLine || outcome.notText ? 0 : 1;
    if (outcome.unreadableLine || outcome.staleTags > 0 || outcome.notText) {
        const std::lock_guard lock(FFoundMutex);
        if (outcome.staleTags > 0) {
            FFirstStale = std::min(FFirstStale, entry);
        }
        if (outcome.unreadableLine) {
            FUnreadable.push_back({entry, std::move(fileName), *outcome.unreadableLine});
        }
        if (outcome.notText) {
            FNotText.emplace_back(entry, std::move(fileName));
        }
    }
}

// Called while a file's failure is handled: sets it aside with what the pass did in the file
// taken back out of the run's counts, or passes it on when the run ends at its first failure.
void TLoadThread::SetAsideFailure(std::size_t entry, std::string fileName, TFileRewriter& rewriter,
                                  const TFileRewriter::TCounts& countsBefore) {
    if (!FGoOnAfterFailure) {
        throw;
    }
    rewriter.RestoreCounts(countsBefore);
    const std::lock_guard lock(FFoundMutex);
    FFailures.push_back({entry, std::move(fileName), std::current_exception()});
}

} // namespace quillmark
