// The comment pass: the token scanner, the comment inserter and the rewrite of one file.
#pragma once

#include "CarefulMode.h"
#include "InsertionFilter.h"
#include "platform/TStringList.h"
#include "platform/TThread.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
// it over itself, also when nothing was inserted. Throws the file errors of TStringList.
void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version,
                 TInsertionFilter* filter = nullptr);

// What the worker reports its progress to: the application's one progress dialog (or, without
// a window, whatever stands in its place).
class TProgressView {
public:
    virtual ~TProgressView() = default;
    // index is the 1-based number of the file about to be rewritten, count the size of the list.
    virtual void SetProgress(std::int32_t index, std::int32_t count) = 0;
};

// The progress dialog the worker reports to; none by default. Set on the main thread before a
// run starts.
TProgressView* WaitForm();
void SetWaitForm(TProgressView* view);

// One run over a tree on a thread of its own: builds the whole file list, then rewrites the
// files in list order, reporting each one's number on the main thread before it is rewritten
// and testing the stop request before every file. It catches nothing: a failure ends the run at
// the failing file, and the thread keeps the exception (FatalException).
class TLoadThread : public TThread {
public:
    // Created suspended; the owner sets the termination handler and then starts it.
    TLoadThread(std::string root, std::string mask, std::string author, std::string version);
    // Sets the stop request if the work is not finished, and waits for the thread to end.
    ~TLoadThread() override;

    // Careful mode for the run (off by default); set before Start.
    void SetCarefulMode(bool careful);
    // The insertions careful mode has left out so far, summed over the files. Read it like the
    // file list.
    TLeftOutCounts LeftOut() const;

    // The file list of the run. Read it only inside a synchronous call from the worker (a
    // progress report) or once the thread has ended.
    const TStringList& Files() const { return FFiles; }

protected:
    void Execute() override;

private:
    void ShowProgress();
    void ProcessFile(const std::string& fileName);

    TStringList FFiles;
    std::int32_t FIndex = 0;
    std::int32_t FCount = 0;
    const std::string FRoot;
    const std::string FMask;
    const std::string FAuthor;
    const std::string FVersion;
    std::unique_ptr<TCarefulMode> FCareful;
};

} // namespace quillmark
