// The completion of a doc comment that is already there: the @param, @return and @throws lines
// its declaration asks for and it lacks, each one new line with the comment's own line prefix,
// every existing line left as it is.
#pragma once

#include "core/edit/EditPlan.h"
#include "core/java/JavaDeclarations.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quillmark {

struct TCompletion {
    // The tag lines put in.
    std::uint64_t tags = 0;
    // The @param tags that name no parameter of the declaration; they are left as they are.
    std::uint64_t staleTags = 0;
    // Tags are missing, but the comment's shape leaves no whole line to put them on: text before
    // its "/**", code after its "*/", or either spelled with unicode escapes.
    bool incomplete = false;
};

// Completes the doc comments of a text's declarations one after another, its buffers reused
// from one comment to the next.
class TCommentCompleter {
public:
    // Without the quick look, every comment is read whole (tests hold the two ways to each
    // other).
    explicit TCommentCompleter(bool quickLook = true);
    ~TCommentCompleter();
    TCommentCompleter(const TCommentCompleter&) = delete;
    TCommentCompleter& operator=(const TCommentCompleter&) = delete;

    // Plans the missing tag lines of the declaration's doc comment in the joined text (every line
    // followed by CR LF), appending them to plan in text order. The tags it asks for, in this
    // order: @param <T> for each type parameter, @param for each parameter (a record's
    // components), @return unless it returns nothing (an inline {@return} is one), @throws for each
    // thrown type that no @throws or @exception tag names (by its simple name or as written). A
    // tag's argument is the Java name it begins with ("x" of "x, the x"). An "@" in code (an inline
    // tag such as {@code}, a <pre> element, a Markdown code fence) begins no tag. A missing tag
    // goes right after the existing tag that comes before it in that order, else right before the
    // first existing one after it, else (a type's comment) after its @author and @version lines,
    // else right before the comment's first other block tag (@see, @since, @deprecated; not the
    // notes @apiNote, @implSpec and @implNote, which belong to its description), else before its
    // closing line ("*/" alone or after stars). A tag of those kinds that names nothing the
    // declaration has stands at the end of its group. New tags right under the description's text
    // get a blank comment line before them. A method's comment that holds {@inheritDoc}, and one on
    // a method annotated @Override, are left as they are; one whose shape leaves no whole line to
    // put a tag on is counted incomplete. A comment that ends on its own first line is completed as
    // the same text on lines of its own would be and written out so; one whose last line holds text
    // before the "*/" has that line written again without it, the tags that go after the text
    // follow, and " */" closes it at the comment's indentation. Stars right before the "*/" of
    // either are dropped.
    TCompletion Plan(std::string_view text, const java::TDeclaration& declaration, TEditPlan& plan);

private:
    struct TBuffers;
    std::unique_ptr<TBuffers> FBuffers;
    bool FQuickLook;
};

} // namespace quillmark
