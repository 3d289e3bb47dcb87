// The rewrite of one file: its bytes through the run's pass and renderer into one result, which
// the save and the diff both consume.
#pragma once

#include "core/careful/CarefulMode.h"
#include "core/edit/EditPlan.h"
#include "core/edit/LineEndMode.h"
#include "core/precise/PrecisePass.h"
#include "core/run/RewrittenFiles.h"
#include "core/run/RunSettings.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

struct TRewrite {
    // The rewritten file; empty when the file was not read as Java (unreadableLine), is not
    // text (notText) or was passed over as generated (generated).
    std::string output;
    // The length of the UTF-8 byte-order mark that leads the input (0 or 3). The passes read the
    // text after it, and it stays the output's first bytes.
    std::size_t bom = 0;
    // The pass's edits, in the offsets of the joined text of the input after its byte-order
    // mark (its lines each followed by CR LF), in text order.
    TEditPlan plan;
    // Whether output differs from the input at all; a file that would not change need not be
    // written.
    bool changed = false;
    // The comments careful mode left out in this file.
    TLeftOutCounts leftOut;
    // What precise mode did in this file.
    TPreciseCounts precise;
    // Precise mode: the line where the Java reader stopped, when it could not follow the file;
    // nothing is to be written to it then.
    std::optional<std::size_t> unreadableLine;
    // The input holds a NUL byte near its head: it is no source text, and nothing is to be
    // written to it.
    bool notText = false;
    // Precise mode: the input declares itself generated, and nothing is to be written to it.
    bool generated = false;
};

// What the rewrite of a file found: what precise mode could not read or saw amiss, and bytes that
// are not text.
struct TFileOutcome {
    // The line where the Java reader stopped, when it could not follow the file: nothing was
    // written to it.
    std::optional<std::size_t> unreadableLine;
    // The @param tags that name no parameter.
    std::uint64_t staleTags = 0;
    // Whether the file's bytes changed, and whether it was saved at all (with CR LF line ends
    // a file is saved also when its bytes stay the same).
    bool changed = false;
    bool saved = false;
    // The file is not text: it was left as it is.
    bool notText = false;
};

// What a look at one file of a run gave: its diff and whether it could be read.
struct TFileDiff {
    // Empty when the bytes would not change, or when the file was reached under another name.
    std::string diff;
    std::optional<std::size_t> unreadableLine;
    // Why the file could not be looked at, when the run goes on after a failure (the settings'
    // goOnAfterFailure); empty otherwise.
    std::exception_ptr failure;
    // The file is not text: it would be left as it is.
    bool notText = false;
};

// Rewrites texts one after another with one pass and one line-end form, keeping what the pass
// carries from one text to the next (careful mode's state and counts). One per worker; the
// author and version texts must outlive it.
class TFileRewriter {
public:
    TFileRewriter(std::string_view author, std::string_view version, TCommentMode mode,
                  TLineEndMode lineEnds, java::TAccessLevel level = java::TAccessLevel::Private,
                  bool markdownDocComments = true, bool includeGenerated = false);
    explicit TFileRewriter(const TRunSettings& settings)
        : TFileRewriter(settings.author, settings.version, settings.mode, settings.lineEnds,
                        settings.level, settings.markdownDocComments, settings.includeGenerated) {}

    // The rewrite of input, which it takes over; fileName, when given, names the file it came
    // from (precise mode documents the package of a package-info.java).
    TRewrite Rewrite(std::string input, std::string_view fileName = {});
    // The unified diff of a rewrite of input, naming the file rel; empty when it changes
    // nothing.
    std::string Diff(std::string_view rel, std::string_view input, const TRewrite& rewrite) const;

    TLineEndMode LineEnds() const { return FLineEnds; }
    // Whether the file of that name is none of this pass's business: precise mode leaves a
    // module declaration (module-info.java) alone.
    bool LeavesAlone(std::string_view fileName) const;
    // The comments left out, and what precise mode did, summed over every text rewritten so far.
    const TLeftOutCounts& LeftOut() const { return FCareful.LeftOut(); }
    const TPreciseCounts& Precise() const { return FPrecise; }

    // Everything counted so far, so that the counts of a text whose file then failed can be
    // taken back.
    struct TCounts {
        TLeftOutCounts leftOut;
        TPreciseCounts precise;
    };
    TCounts Counts() const { return {FCareful.LeftOut(), FPrecise}; }
    void RestoreCounts(const TCounts& counts) {
        FCareful.RestoreLeftOut(counts.leftOut);
        FPrecise = counts.precise;
    }

private:
    std::string_view FAuthor;
    std::string_view FVersion;
    TCommentMode FMode;
    java::TAccessLevel FLevel;
    bool FIncludeGenerated;
    TLineEndMode FLineEnds;
    TCarefulMode FCareful;
    TPrecisePlanner FPrecisePlanner;
    TPreciseCounts FPrecise;
};

// Rewrites one file: loads it, runs the rewriter and saves the result over the file. With CR LF
// line ends it is saved also when nothing was inserted; with kept line ends a file whose bytes
// would not change is not written at all. With a set of rewritten files, a name that leads to
// a file of the set is passed over, and the file is added to it. Throws the file errors of
// TSourceFile, and EOutOfMemory when its text does not fit in memory. root, when given, is the
// listed tree's root, as TSourceFile takes it. Tells what the rewrite found in the file; a file
// that is not text is not written.
TFileOutcome ProcessFile(const std::string& fileName, TFileRewriter& rewriter,
                         TRewrittenFiles* rewritten = nullptr,
                         std::optional<std::string_view> root = std::nullopt);
// The same with the default pass and CR LF line ends.
void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version);

// What ProcessFile would change in the file, as a unified diff that names it rel; writes
// nothing. The diff is empty when the bytes would not change, or when the name leads to a file
// of the set (which the file is added to otherwise). Throws as ProcessFile does.
TFileDiff DiffFile(const std::string& fileName, std::string_view rel, TFileRewriter& rewriter,
                   TRewrittenFiles* rewritten);

} // namespace quillmark
