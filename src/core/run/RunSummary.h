// How a run ended, in the words the companion prints and the window shows.
#pragma once

#include "core/careful/CarefulMode.h"
#include "core/precise/PrecisePass.h"
#include "core/run/LoadThread.h"
#include "core/run/RunSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmark {

// n and the noun, in the plural unless n is 1: "1 file", "3 files".
std::string CountOf(std::uint64_t n, const std::string& noun);

// "Stopped: 3 of 17 files rewritten".
std::string StoppedText(std::uint64_t rewritten, std::size_t listed);

// What careful mode left out: "2 comments left out (1 inside comments or strings, 1 already
// documented)".
std::string LeftOutText(const TLeftOutCounts& leftOut);

// "; 1 file damaged; 2 files failed" for the files whose save failed while the run went on (a
// damaged file is among those failed); empty for none.
std::string FailedText(std::size_t damaged, std::size_t failed);

// The files left as they were because they are not text: "1 file skipped: not text".
std::string NotTextSkippedText(std::size_t notText);

enum class TRunEnd : std::uint8_t {
    // Every listed file rewritten.
    Done,
    // Nothing to rewrite.
    Empty,
    // A stop request left files untouched.
    Stopped,
    // Every file taken, but some could not be read as Java and were left as they were.
    NotAllRead,
    // A file failed and ended the run.
    Failed,
};

struct TRunSummary {
    TRunEnd end = TRunEnd::Done;
    // The summary line, without a closing period: "12 files rewritten; 95 comments added",
    // "Stopped: 3 of 17 files rewritten", "No files to process", or after a failure "3 files
    // rewritten; 14 files left untouched" ("3 files rewritten; 1 file damaged; 13 files left
    // untouched" when a save could not put a file's old text back). Files that are not text
    // close a whole run's line: "11 files rewritten; 1 file skipped: not text".
    std::string text;
    // The folders of the tree that could not be read; each run with one fails, however its
    // files ended. The text then ends in FoldersNotReadText's part.
    std::size_t foldersNotRead = 0;
};

// "2 folders could not be read".
std::string FoldersNotReadText(std::size_t folders);

// The summary of a run whose worker has ended, in the window's words: a file whose bytes did
// not change is not among the files rewritten.
TRunSummary SummarizeRun(const TLoadThread& worker, TCommentMode mode);

// The same in the companion's words, which tell the files whose bytes changed apart from the
// others ("7 files changed, 10 already documented; 95 comments added") and count the files that
// failed while the run went on ("; 2 files failed", which ends it as Failed).
TRunSummary SummarizeBatchRun(const TLoadThread& worker, TCommentMode mode);

} // namespace quillmark
