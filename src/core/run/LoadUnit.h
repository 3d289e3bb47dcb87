// The comment pass: the token scanner, the comment inserter and the rewrite of one file.
#pragma once

#include "core/careful/CarefulMode.h"
#include "core/coarse/InsertionFilter.h"
#include "core/edit/LineEndMode.h"
#include "core/run/RewrittenFiles.h"
#include "core/text/TStringList.h"
#include "platform/TThread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// Reads the next token at or after the 1-based position and moves the position just after it.
// A token is one of ( ) * , / ; { } alone, a maximal run of other non-blank bytes, or, at the
// end of the text, the empty token (the position then stays at the text's length + 1).
void NextToken(std::string_view text, std::size_t& position, std::string& token);
// The same, with the token as a view into text.
void NextToken(std::string_view text, std::size_t& position, std::string_view& token);

// The 1-based position of the first character of the line that holds the token just before
// position: one past the last CR or LF before position, or 1.
std::size_t LineStart(std::string_view text, std::size_t position);

// One block the comment pass has inserted: the 0-based offset in the document's text as it was
// before the pass (always the start of a line there) and the block, whole lines that each end
// with CR LF.
struct TInsertion {
    std::size_t offset = 0;
    std::string text;

    bool operator==(const TInsertion&) const = default;
};

// Inserts doc comment skeletons before every class, field and method of the document: a class
// header with the author and version, an empty comment before each field, and a comment with
// @param, @return and @exception lines before each method. A filter, when given, is asked
// before each insertion and may leave it out; without one the pass asks nothing. When
// insertions is given, each block inserted is appended to it, in text order.
void InsertDocComments(TStringList& document, std::string_view author, std::string_view version,
                       TInsertionFilter* filter = nullptr,
                       std::vector<TInsertion>* insertions = nullptr);

// Rewrites one file: loads it, inserts the doc comments (through the filter, if any) and saves
// it over itself in the given form. With CR LF line ends it is saved also when nothing was
// inserted; with kept line ends a file whose bytes would not change is not written at all.
// With a set of rewritten files, a name that leads to a file of the set is passed over, and the
// file is added to it. Throws the file errors of TSourceFile, and EOutOfMemory when its text
// does not fit in memory. root, when given, is the listed tree's root, as TSourceFile takes it.
void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version,
                 TInsertionFilter* filter = nullptr, TRewrittenFiles* rewritten = nullptr,
                 TLineEndMode mode = TLineEndMode::CrLf,
                 std::optional<std::string_view> root = std::nullopt);

// What ProcessFile would change in the file, as a unified diff that names it rel; writes
// nothing. Empty when the bytes would not change, or when the name leads to a file of the set
// (which the file is added to otherwise). Throws as ProcessFile does.
std::string DiffFile(const std::string& fileName, std::string_view rel, std::string_view author,
                     std::string_view version, TInsertionFilter* filter, TRewrittenFiles* rewritten,
                     TLineEndMode mode);

// What the worker reports its progress to: the application's one progress dialog (or, without
// a window, whatever stands in its place).
class TProgressView {
public:
    virtual ~TProgressView() = default;
    // index is the 1-based number of the file about to be rewritten, count the size of the list.
    virtual void SetProgress(std::int32_t index, std::int32_t count) = 0;
    // True when the workers may call SetProgress directly on their own threads, several at
    // once and in any order of the numbers, with no round trip to the main thread; the view then
    // hands the progress on itself. False (the default): each report runs on the main thread
    // through the synchronous call, and the worker waits for it.
    virtual bool CalledFromWorkers() const { return false; }
};

// The progress dialog the worker reports to; none by default. Set on the main thread before a
// run starts.
TProgressView* WaitForm();
void SetWaitForm(TProgressView* view);

// One run over a tree on a thread of its own: builds the whole file list, then rewrites the
// files in list order, reporting each one's number before it is rewritten and testing the stop
// request before every file. With one job (the default) it rewrites them one after the other;
// with more, that many workers claim the files in list order, each file rewritten whole by one
// of them. A failure ends the run: no file is claimed after it, the files in work complete, and
// the thread keeps the exception of the first failing file in list order (FatalException).
class TLoadThread : public TThread {
public:
    // Created suspended; the owner sets the termination handler and then starts it.
    TLoadThread(std::string root, std::string mask, std::string author, std::string version);
    // Sets the stop request if the work is not finished, and waits for the thread to end.
    ~TLoadThread() override;

    // Careful mode for the run (off by default); set before Start.
    void SetCarefulMode(bool careful);
    // Kept line ends for the run instead of CR LF after every line (off by default); set before
    // Start.
    void SetKeepLineEnds(bool keep);
    // The number of workers that rewrite files (at least 1; 1 by default); set before Start.
    // Throws std::invalid_argument for a number below 1.
    void SetJobs(int jobs);
    // The insertions careful mode has left out, summed over the files and the workers. Read it
    // once the thread has ended.
    TLeftOutCounts LeftOut() const;

    // The files whose rewrite completed (a file reached under a second name counts too), and the
    // listed files left untouched (not started, or failed). Read them once the thread has ended.
    std::size_t Rewritten() const { return FRewritten; }
    std::size_t LeftUntouched() const { return static_cast<std::size_t>(FCount) - FRewritten; }

    // The file list of the run. It no longer changes once the first progress report is made:
    // read it in a progress report (on any thread) or once the thread has ended.
    const TStringList& Files() const { return FFiles; }

protected:
    void Execute() override;

private:
    // Reports file index (1-based) to the progress view: directly on the calling worker if the
    // view allows it, otherwise through the synchronous call (ShowProgress on the main thread).
    void Report(std::int32_t index);
    void ShowProgress(std::int32_t index);
    void ProcessFile(const std::string& fileName, TCarefulMode* careful);

    TStringList FFiles;
    std::int32_t FCount = 0;
    std::size_t FRewritten = 0;
    const std::string FRoot;
    // The root as the file list spells its names.
    std::string FListRoot;
    const std::string FMask;
    const std::string FAuthor;
    const std::string FVersion;
    bool FCarefulMode = false;
    TLineEndMode FLineEnds = TLineEndMode::CrLf;
    std::size_t FJobs = 1;
    // Careful mode's state, one per worker (it keeps the text in hand); empty when it is off.
    std::vector<TCarefulMode> FCareful;
    // The files this run has taken on, shared by its workers.
    TRewrittenFiles FRewrittenFiles;
};

} // namespace quillmark
