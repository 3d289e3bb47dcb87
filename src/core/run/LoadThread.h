// The batch worker: one run over a tree on a thread of its own.
#pragma once

#include "core/careful/CarefulMode.h"
#include "core/run/FileListPolicy.h"
#include "core/run/ReportingThread.h"
#include "core/run/Rewrite.h"
#include "core/run/RewrittenFiles.h"
#include "core/run/RunFiles.h"
#include "core/run/RunSettings.h"
#include "core/text/TStringList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmark {

// Builds the whole file list (ListTree: what git ignores is left out), then rewrites the files in
// list order, reporting each one's number to the progress view (WaitForm) before it is rewritten
// and testing the stop request before every file. With one job it rewrites them one after the
// other; with more, that many workers claim the files in list order, each file rewritten whole by
// one of them. A failure ends the run: no file is claimed after it, the files in work complete, and
// the thread keeps the exception of the first failing file in list order (FatalException). With the
// settings' goOnAfterFailure, a failing file is set aside instead (Failures) and the run goes on.
class TLoadThread : public TReportingThread {
public:
    // Created suspended; the owner sets the termination handler and then starts it. The
    // settings' jobs must be at least 1 (std::invalid_argument otherwise).
    explicit TLoadThread(const TRunSettings& settings);
    // The same over files listed already, in their order, instead of the settings' root and
    // mask.
    TLoadThread(const TRunSettings& settings, TRunFiles files);
    // Sets the stop request if the work is not finished, and waits for the thread to end.
    ~TLoadThread() override;

    // The comments careful mode has left out, and what precise mode did, summed over the files
    // and the workers. Read them once the thread has ended.
    TLeftOutCounts LeftOut() const;
    TPreciseCounts Precise() const;

    // A listed file that precise mode could not read as Java, and the line where reading stopped;
    // nothing was written to it.
    struct TUnreadableFile {
        std::size_t entry = 0;
        std::string name;
        std::size_t line = 0;
    };
    // Those files in list order. Read it once the thread has ended.
    std::vector<TUnreadableFile> Unreadable() const;
    // The listed files that are not text (a NUL byte near their head), in list order; they were
    // left as they were. Read it once the thread has ended.
    std::vector<std::string> NotText() const;
    // The first file in list order with an @param tag that names no parameter; empty for none.
    // Read it once the thread has ended.
    std::string FirstWithStaleTags() const;

    // The files whose rewrite completed (a file reached under a second name counts too), and the
    // listed files left untouched (not started, failed, not read as Java or not text). Read them
    // once the thread has ended.
    std::size_t Rewritten() const { return FRewritten; }
    std::size_t LeftUntouched() const {
        return static_cast<std::size_t>(FCount) - FRewritten - Damaged();
    }
    // The files whose save failed part way and left them neither old nor new (EFDamagedError),
    // in every worker. Read it once the thread has ended.
    std::size_t Damaged() const { return FDamaged.load(); }
    // Of the files rewritten, those whose bytes changed. Read it once the thread has ended.
    std::size_t Changed() const { return FChanged.load(); }

    // A listed file whose rewrite failed while the run went on, and why.
    struct TFailedFile {
        std::size_t entry = 0;
        std::string name;
        std::exception_ptr failure;
    };
    // Those files in list order. Read it once the thread has ended.
    std::vector<TFailedFile> Failures() const;

    // While the run goes on, from any thread: whether the file list is complete (Files() may be
    // read from then on), and how many files have been done without a save of their own (passed
    // over as a second name, or left as they were because their bytes would not change). With
    // the saves completed, they are the files done so far.
    bool Listed() const { return FListed.load(std::memory_order_acquire); }
    std::size_t DoneWithoutSave() const { return FDoneWithoutSave.load(); }

    // The folders of the tree that could not be read while the list was made, in the order
    // the walk met them, each with the system's reason. Read it once the thread has ended.
    const TFoldersNotRead& FoldersNotRead() const { return FFoldersNotRead; }

    // The file list of the run. It no longer changes once the first progress report is made:
    // read it in a progress report (on any thread) or once the thread has ended.
    const TStringList& Files() const { return FFiles; }

protected:
    void Execute() override;

private:
    void ProcessFile(std::size_t entry, TFileRewriter& rewriter);
    void SetAsideFailure(std::size_t entry, std::string fileName, TFileRewriter& rewriter,
                         const TFileRewriter::TCounts& countsBefore);
    template <class TFile> std::vector<TFile> InListOrder(const std::vector<TFile>& files) const;

    TStringList FFiles;
    TFoldersNotRead FFoldersNotRead;
    std::int32_t FCount = 0;
    std::size_t FRewritten = 0;
    std::atomic<std::size_t> FDamaged{0};
    std::atomic<std::size_t> FChanged{0};
    std::atomic<std::size_t> FDoneWithoutSave{0};
    std::atomic<bool> FListed{false};
    const std::string FRoot;
    // The root as the file list spells its names.
    std::string FListRoot;
    const std::string FMask;
    const std::string FAuthor;
    const std::string FVersion;
    const TCommentMode FCommentMode;
    const java::TAccessLevel FLevel;
    const bool FMarkdownDocComments;
    const bool FIncludeGenerated;
    const TLineEndMode FLineEnds;
    const std::size_t FJobs;
    const bool FGoOnAfterFailure;
    // The files given instead of a root to list.
    std::optional<TRunFiles> FGiven;
    // One rewriter per worker (careful mode keeps the text in hand); made when the run starts.
    std::vector<TFileRewriter> FRewriters;
    // The files this run has taken on, shared by its workers.
    TRewrittenFiles FRewrittenFiles;
    // What precise mode found, from every worker.
    mutable std::mutex FFoundMutex;
    std::vector<TUnreadableFile> FUnreadable;
    std::vector<TFailedFile> FFailures;
    // The files that are not text, by entry.
    std::vector<std::pair<std::size_t, std::string>> FNotText;
    std::size_t FFirstStale = SIZE_MAX;
};

} // namespace quillmark
