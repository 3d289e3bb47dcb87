// Precise mode: a doc comment skeleton on every declaration that the Java reader finds at or
// above a level and that has none yet, each with exactly the tags its declaration asks for, as
// insertions of whole lines at the declaration's own indentation.
#pragma once

#include "core/edit/EditPlan.h"
#include "core/java/JavaDeclarations.h"
#include "core/precise/CommentCompletion.h"
#include "core/precise/GeneratedSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

// What precise mode did in one text or over a run.
struct TPreciseCounts {
    // Skeletons put in.
    std::uint64_t added = 0;
    // Declarations at the level without a comment that share their line with earlier code (or
    // with the end of a comment), so that no whole line can go in front of them alone.
    std::uint64_t sharedLine = 0;
    // Doc comments completed with the tags they lacked, the tag lines put in, and the @param
    // tags found that name no parameter.
    std::uint64_t completed = 0;
    std::uint64_t tagsAdded = 0;
    std::uint64_t staleTags = 0;
    // Doc comments that lack tags but leave no whole line to put them on.
    std::uint64_t incomplete = 0;
    // Files passed over as generated: nothing was planned for them.
    std::uint64_t generated = 0;

    TPreciseCounts& operator+=(const TPreciseCounts& other);
    bool operator==(const TPreciseCounts&) const = default;
};

struct TPreciseOutcome {
    // False when the reader could not follow the text: the plan is then left empty.
    bool read = true;
    // When not read: the 1-based line where reading stopped.
    std::size_t errorLine = 0;
    TPreciseCounts counts;
};

// Plans the skeletons for a joined text (every line followed by CR LF), appending them to plan
// in text order. A declaration is documented when its level is at or above level (public is
// the highest), it has no doc comment, it is no method annotated @Override and it begins its
// line. The class comment carries author and version, each on one line. A declaration at the
// level that has a doc comment gets the tags it lacks (TCommentCompleter). The text of a
// package-info.java (packageInfo) has its package declaration documented too, at every level.
// With passOverGenerated, a text that declares itself generated (TGeneratedSourceCheck) gets
// nothing and is counted as generated.
TPreciseOutcome PlanPreciseComments(std::string_view text, std::string_view author,
                                    std::string_view version, java::TAccessLevel level,
                                    TEditPlan& plan, bool packageInfo = false,
                                    bool passOverGenerated = false);

// Plans one text after another as PlanPreciseComments does, keeping the room of the reader's
// declarations and of the completer's buffers from one text to the next. A copy starts with
// room of its own: what it keeps is room, not state. Unless told otherwise, it reads runs of
// "///" comments as doc comments, as the compiler does since Java 23.
class TPrecisePlanner {
public:
    explicit TPrecisePlanner(bool markdownDocComments = true)
        : FMarkdownDocComments(markdownDocComments) {}
    TPrecisePlanner(const TPrecisePlanner& other)
        : FMarkdownDocComments(other.FMarkdownDocComments) {}
    TPrecisePlanner& operator=(const TPrecisePlanner& other) {
        FMarkdownDocComments = other.FMarkdownDocComments;
        return *this;
    }

    TPreciseOutcome Plan(std::string_view text, std::string_view author, std::string_view version,
                         java::TAccessLevel level, TEditPlan& plan, bool packageInfo = false,
                         bool passOverGenerated = false);

private:
    bool FMarkdownDocComments;
    java::TDeclarationReading FReading;
    TCommentCompleter FCompleter;
    // A skeleton's indentation when the line's has to lose its form feeds.
    std::string FIndent;
    TGeneratedSourceCheck FGenerated;
};

} // namespace quillmark
