#include "core/run/RunSummary.h"

namespace quillmark {

namespace {

std::string FilesText(std::size_t n) {
    return CountOf(n, "file");
}

// What precise mode added and completed.
std::string PreciseText(const TPreciseCounts& precise, const std::string& firstStale) {
    std::string text = "; " + CountOf(precise.added, "comment") + " added";
    if (precise.completed > 0) {
        text += "; " + std::to_string(precise.completed) + " completed (" +
                CountOf(precise.tagsAdded, "tag") + ")";
    }
    if (precise.staleTags > 0) {
        text += "; " + CountOf(precise.staleTags, "tag") +
                (precise.staleTags == 1 ? " names" : " name") + " nothing (first in " + firstStale +
                ")";
    }
    if (precise.incomplete > 0) {
        text += "; " + CountOf(precise.incomplete, "comment") + " left incomplete";
    }
    if (precise.sharedLine > 0) {
        text += "; " + std::to_string(precise.sharedLine) + " left undocumented (shares a line)";
    }
    if (precise.generated > 0) {
        text += "; " + CountOf(precise.generated, "generated file") + " passed over";
    }
    return text;
}

// The summary's part after the count of files, for the run's mode.
std::string ModeText(const TLoadThread& worker, TCommentMode mode) {
    switch (mode) {
    case TCommentMode::Careful:
        return "; " + LeftOutText(worker.LeftOut());
    case TCommentMode::Precise:
        return PreciseText(worker.Precise(), worker.FirstWithStaleTags());
    case TCommentMode::Default:
        break;
    }
    return {};
}

// The files done but passed over as generated: done, though neither rewritten nor documented.
std::size_t GeneratedFiles(const TLoadThread& worker, TCommentMode mode) {
    return mode == TCommentMode::Precise ? worker.Precise().generated : 0;
}

// "1 file damaged; " when a save left files neither old nor new, else nothing.
std::string DamagedText(const TLoadThread& worker) {
    const std::size_t damaged = worker.Damaged();
    return damaged == 0 ? std::string() : FilesText(damaged) + " damaged; ";
}

} // namespace

std::string CountOf(std::uint64_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string StoppedText(std::uint64_t rewritten, std::size_t listed) {
    return "Stopped: " + std::to_string(rewritten) + " of " + FilesText(listed) + " rewritten";
}

std::string LeftOutText(const TLeftOutCounts& leftOut) {
    return CountOf(leftOut.Total(), "comment") + " left out (" +
           std::to_string(leftOut.insideCommentsOrStrings) + " inside comments or strings, " +
           std::to_string(leftOut.alreadyDocumented) + " already documented)";
}

std::string FailedText(std::size_t damaged, std::size_t failed) {
    std::string text;
    if (damaged > 0) {
        text += "; " + FilesText(damaged) + " damaged";
    }
    if (failed > 0) {
        text += "; " + FilesText(failed) + " failed";
    }
    return text;
}

std::string NotTextSkippedText(std::size_t notText) {
    return FilesText(notText) + " skipped: not text";
}

namespace {

// How the run's files ended, whatever became of its folders.
TRunSummary SummarizeFiles(const TLoadThread& worker, TCommentMode mode) {
    const std::size_t listed = worker.Files().Count();
    // A file counts as rewritten only when its bytes changed, as the preview counts it; one
    // whose bytes stayed the same counts as left untouched.
    const std::size_t rewritten = worker.Changed();
    const std::size_t unreadable = worker.Unreadable().size();
    const std::size_t notText = worker.NotText().size();
    if (worker.FatalException()) {
        return {TRunEnd::Failed, FilesText(rewritten) + " rewritten; " + DamagedText(worker) +
                                     FilesText(listed - rewritten - worker.Damaged()) +
                                     " left untouched"};
    }
    if (listed == 0) {
        return {TRunEnd::Empty, "No files to process"};
    }
    const std::string modeText = ModeText(worker, mode);
    if (worker.Rewritten() + unreadable + notText < listed) {
        return {TRunEnd::Stopped, StoppedText(rewritten, listed) + modeText};
    }
    // A generated file passed over is not written, so it is not among the changed ones.
    const std::string rewrittenText = FilesText(rewritten) + " rewritten" + modeText;
    const std::string skippedText = notText > 0 ? "; " + NotTextSkippedText(notText) : "";
    if (unreadable > 0) {
        return {TRunEnd::NotAllRead,
                rewrittenText + "; " + FilesText(unreadable) + " not read as Java" + skippedText};
    }
    return {TRunEnd::Done, rewrittenText + skippedText};
}

// The companion's words for how the run's files ended, whatever became of its folders.
TRunSummary SummarizeBatchFiles(const TLoadThread& worker, TCommentMode mode) {
    const std::size_t listed = worker.Files().Count();
    const std::size_t rewritten = worker.Rewritten();
    const std::size_t changed = worker.Changed();
    std::string text = FilesText(changed) + " changed";
    if (const std::size_t documented = rewritten - changed - GeneratedFiles(worker, mode);
        documented > 0) {
        text += ", " + std::to_string(documented) + " already documented";
    }
    if (worker.FatalException()) {
        return {TRunEnd::Failed, text + "; " + DamagedText(worker) +
                                     FilesText(worker.LeftUntouched()) + " left untouched"};
    }
    if (listed == 0) {
        return {TRunEnd::Empty, "No files to process"};
    }
    const std::size_t unreadable = worker.Unreadable().size();
    const std::size_t failed = worker.Failures().size();
    const std::size_t notText = worker.NotText().size();
    const std::string modeText = ModeText(worker, mode);
    if (rewritten + unreadable + failed + notText < listed) {
        // A file that failed before the stop still fails the run.
        return {failed > 0 ? TRunEnd::Failed : TRunEnd::Stopped,
                StoppedText(rewritten, listed) + modeText + FailedText(worker.Damaged(), failed)};
    }
    text += modeText;
    if (unreadable > 0) {
        text += "; " + FilesText(unreadable) + " not read as Java";
    }
    if (notText > 0) {
        text += "; " + NotTextSkippedText(notText);
    }
    if (failed > 0) {
        return {TRunEnd::Failed, text + FailedText(worker.Damaged(), failed)};
    }
    return {unreadable > 0 ? TRunEnd::NotAllRead : TRunEnd::Done, text};
}

// The summary of the run's files, and how many of its folders could not be read.
TRunSummary WithFoldersNotRead(TRunSummary summary, const TLoadThread& worker) {
    summary.foldersNotRead = worker.FoldersNotRead().size();
    if (summary.foldersNotRead > 0) {
        summary.text += "; " + FoldersNotReadText(summary.foldersNotRead);
    }
    return summary;
}

} // namespace

std::string FoldersNotReadText(std::size_t folders) {
    return CountOf(folders, "folder") + " could not be read";
}

TRunSummary SummarizeRun(const TLoadThread& worker, TCommentMode mode) {
    return WithFoldersNotRead(SummarizeFiles(worker, mode), worker);
}

TRunSummary SummarizeBatchRun(const TLoadThread& worker, TCommentMode mode) {
    return WithFoldersNotRead(SummarizeBatchFiles(worker, mode), worker);
}

} // namespace quillmark
