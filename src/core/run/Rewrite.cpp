#include "core/run/Rewrite.h"

#include "core/coarse/CommentPass.h"
#include "core/edit/Render.h"
#include "core/edit/UnifiedDiff.h"
#include "core/precise/PrecisePass.h"
#include "core/text/TStringList.h"
#include "core/text/TextKind.h"
#include "platform/DirSearch.h"
#include "platform/FileErrors.h"
#include "platform/FileStreams.h"

#include <new>
#include <utility>

namespace quillmark {

namespace {

TLeftOutCounts Difference(const TLeftOutCounts& after, const TLeftOutCounts& before) {
    return {after.insideCommentsOrStrings - before.insideCommentsOrStrings,
            after.alreadyDocumented - before.alreadyDocumented};
}

// Opens the file and, unless its name leads to a file of the set, claims it, reads it and hands
// the file and its bytes to act, which may take the bytes over. root, when given, is the listed
// tree's root, as TSourceFile takes it.
template <class TAct>
void RewriteFile(const std::string& fileName, TRewrittenFiles* rewritten,
                 std::optional<std::string_view> root, TAct&& act) {
    try {
        TSourceFile file(fileName, root);
        // Claimed as soon as it is open, so that no other name of it is taken on meanwhile.
        if (rewritten != nullptr && !rewritten->Claim(file.Identity())) {
            return;
        }
        std::string input = file.Read();
        act(file, input);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(fileName);
    }
}

} // namespace

TFileRewriter::TFileRewriter(std::string_view author, std::string_view version, TCommentMode mode,
                             TLineEndMode lineEnds, java::TAccessLevel level,
                             bool markdownDocComments, bool includeGenerated)
    : FAuthor(author), FVersion(version), FMode(mode), FLevel(level),
      FIncludeGenerated(includeGenerated), FLineEnds(lineEnds),
      FPrecisePlanner(markdownDocComments) {}

namespace {

// Whether the last component of fileName is name.
bool NamedAs(std::string_view fileName, std::string_view name) {
    if (!fileName.ends_with(name)) {
        return false;
    }
    const std::string_view folder = fileName.substr(0, fileName.size() - name.size());
    return folder.empty() || HoldsPathSeparator(folder.substr(folder.size() - 1));
}

} // namespace

bool TFileRewriter::LeavesAlone(std::string_view fileName) const {
    return FMode == TCommentMode::Precise && NamedAs(fileName, "module-info.java");
}

TRewrite TFileRewriter::Rewrite(std::string input, std::string_view fileName) {
    TRewrite rewrite;
    if (!IsText(input)) {
        rewrite.notText = true;
        return rewrite;
    }
    // The passes never see a leading byte-order mark, so that the first line's comment goes in
    // after it; the mark is put back in front of the output.
    rewrite.bom = BomLength(input);
    input.erase(0, rewrite.bom);
    const std::size_t inputSize = input.size();
    const bool keep = FLineEnds == TLineEndMode::Keep;
    TStringList document;
    // CR LF line ends take the bytes over, so that a file is held once besides its rewrite; kept
    // ones map the edits back onto the input.
    document.SetText(keep ? input : std::move(input));
    if (FMode == TCommentMode::Precise) {
        const TPreciseOutcome outcome =
            FPrecisePlanner.Plan(document.Text(), FAuthor, FVersion, FLevel, rewrite.plan,
                                 NamedAs(fileName, "package-info.java"), !FIncludeGenerated);
        if (!outcome.read) {
            // A file the reader cannot follow is not guessed at: it stays as it is.
            rewrite.unreadableLine = outcome.errorLine;
            return rewrite;
        }
        rewrite.precise = outcome.counts;
        FPrecise += outcome.counts;
        if (outcome.counts.generated > 0) {
            rewrite.generated = true;
            return rewrite;
        }
    } else {
        const TLeftOutCounts before = FCareful.LeftOut();
        PlanDocComments(document.Text(), FAuthor, FVersion, rewrite.plan,
                        FMode == TCommentMode::Careful ? &FCareful : nullptr);
        rewrite.leftOut = Difference(FCareful.LeftOut(), before);
    }
    if (keep) {
        rewrite.output = ApplyEdits(input, InputEdits(input, rewrite.plan, FLineEnds));
        rewrite.changed = rewrite.output != input;
    } else {
        rewrite.output = rewrite.plan.Empty() ? document.TakeText()
                                              : RenderJoined(document.Text(), rewrite.plan);
        // Joining only ever adds bytes: without edits, the same size means the same bytes.
        rewrite.changed = !rewrite.plan.Empty() || rewrite.output.size() != inputSize;
    }
    if (rewrite.bom > 0) {
        rewrite.output.insert(0, kUtf8Bom);
    }
    return rewrite;
}

std::string TFileRewriter::Diff(std::string_view rel, std::string_view input,
                                const TRewrite& rewrite) const {
    if (!rewrite.changed || rewrite.unreadableLine || rewrite.notText) {
        return {};
    }
    TUnifiedDiff diff(rel, input, rewrite.output);
    ForEachInputEdit(input.substr(rewrite.bom), rewrite.plan, FLineEnds, [&](TByteEdit& edit) {
        edit.start += rewrite.bom;
        edit.end += rewrite.bom;
        diff.Add(edit);
    });
    return diff.Finish();
}

TFileOutcome ProcessFile(const std::string& fileName, TFileRewriter& rewriter,
                         TRewrittenFiles* rewritten, std::optional<std::string_view> root) {
    TFileOutcome outcome;
    if (rewriter.LeavesAlone(fileName)) {
        return outcome;
    }
    RewriteFile(fileName, rewritten, root, [&](TSourceFile& file, std::string& input) {
        const TRewrite rewrite = rewriter.Rewrite(std::move(input), fileName);
        outcome.unreadableLine = rewrite.unreadableLine;
        outcome.staleTags = rewrite.precise.staleTags;
        outcome.notText = rewrite.notText;
        if (rewrite.unreadableLine || rewrite.notText || rewrite.generated) {
            return;
        }
        // CR LF line ends keep their old habit of saving every file; kept line ends leave an
        // unchanged file as it is, its modification time included.
        outcome.changed = rewrite.changed;
        if (rewrite.changed || rewriter.LineEnds() == TLineEndMode::CrLf) {
            file.Save(rewrite.output);
            outcome.saved = true;
        }
        if (rewritten != nullptr) {
            rewritten->Record(file.Identity());
        }
    });
    return outcome;
}

void ProcessFile(const std::string& fileName, std::string_view author, std::string_view version) {
    TFileRewriter rewriter(author, version, TCommentMode::Default, TLineEndMode::CrLf);
    ProcessFile(fileName, rewriter);
}

TFileDiff DiffFile(const std::string& fileName, std::string_view rel, TFileRewriter& rewriter,
                   TRewrittenFiles* rewritten) {
    TFileDiff diff;
    if (rewriter.LeavesAlone(fileName)) {
        return diff;
    }
    RewriteFile(fileName, rewritten, std::nullopt, [&](TSourceFile&, std::string& input) {
        const TRewrite rewrite = rewriter.Rewrite(input, fileName);
        diff.diff = rewriter.Diff(rel, input, rewrite);
        diff.unreadableLine = rewrite.unreadableLine;
        diff.notText = rewrite.notText;
    });
    return diff;
}

} // namespace quillmark
