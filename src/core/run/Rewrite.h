// The rewrite of one file: its bytes through the run's pass and renderer into one result, which
// the save and the diff both consume.
#pragma once

#include "core/careful/CarefulMode.h"
#include "core/edit/EditPlan.h"
#include "core/edit/LineEndMode.h"
#include "core/run/RewrittenFiles.h"
#include "core/run/RunSettings.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

struct TRewrite {
    // The rewritten file.
    std::string output;
    // The pass's edits, in the offsets of the input's joined text (its lines each followed by
    // CR LF), in text order.
    TEditPlan plan;
    // Whether output differs from the input at all; a file that would not change need not be
    // written.
    bool changed = false;
    // The comments the pass left out in this file.
    TLeftOutCounts leftOut;
};

// Rewrites texts one after another with one pass and one line-end form, keeping what the pass
// carries from one text to the next (careful mode's state and counts). One per worker; the
// author and version texts must outlive it.
class TFileRewriter {
public:
    TFileRewriter(std::string_view author, std::string_view version, TCommentMode mode,
                  TLineEndMode lineEnds);
    explicit TFileRewriter(const TRunSettings& settings)
        : TFileRewriter(settings.author, settings.version, settings.mode, settings.lineEnds) {}

    // The rewrite of input, which it takes over.
    TRewrite Rewrite(std::string input);
    // The unified diff of a rewrite of input, naming the file rel; empty when it changes
    // nothing.
    std::string Diff(std::string_view rel, std::string_view input, const TRewrite& rewrite) const;

    TLineEndMode LineEnds() const { return FLineEnds; }
    // The comments left out, summed over every text rewritten so far.
    const TLeftOutCounts& LeftOut() const { return FCareful.LeftOut(); }

private:
    std::string_view FAuthor;
    std::string_view FVersion;
    TCommentMode FMode;
    TLineEndMode FLineEnds;
    TCarefulMode FCareful;
};

// Rewrites one file: loads it, runs the rewriter and saves the result over the file. With CR LF
// line ends it is saved also when nothing was inserted; with kept line ends a file whose bytes
// would not change is not written at all. With a set of rewritten files, a name that leads to
// a file of the set is passed over, and the file is added to it. Throws the file errors of
// TSourceFile, and EOutOfMemory when its text does not fit in memory. root, when given, is the
// listed tree's root, as TSourceFile takes it.
void ProcessFile(const std::string& fileName, TFileRewriter& rewriter,
                 TRewrittenFiles* rewritten = nullptr,
                 std::optional<std::string_view> root = std::nullopt);
// The same with the default pass and CR LF line ends.
void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version);

// What ProcessFile would change in the file, as a unified diff that names it rel; writes
// nothing. Empty when the bytes would not change, or when the name leads to a file of the set
// (which the file is added to otherwise). Throws as ProcessFile does.
std::string DiffFile(const std::string& fileName, std::string_view rel, TFileRewriter& rewriter,
                     TRewrittenFiles* rewritten);

} // namespace quillmark
