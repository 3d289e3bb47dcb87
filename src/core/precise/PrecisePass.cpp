#include "core/precise/PrecisePass.h"

#include "core/edit/CommentTemplates.h"
#include "core/precise/CommentCompletion.h"
#include "core/text/ByteClasses.h"
#include "core/text/Lines.h"

#include <algorithm>
#include <string>

namespace quillmark {

namespace {

using java::TAccessLevel;
using java::TDeclaration;
using java::TDeclarationKind;

bool IsType(TDeclarationKind kind) {
    switch (kind) {
    case TDeclarationKind::Class:
    case TDeclarationKind::Interface:
    case TDeclarationKind::Enum:
    case TDeclarationKind::Record:
    case TDeclarationKind::AnnotationType:
        return true;
    default:
        return false;
    }
}

// Whether the declaration is one precise mode documents at the level.
bool Wanted(const TDeclaration& declaration, TAccessLevel level) {
    if (declaration.level > level) {
        return false;
    }
    // An overriding method inherits its documentation.
    return !(declaration.isOverride && declaration.kind == TDeclarationKind::Method);
}

// The blanks that begin the line at lineStart: spaces, tabs and form feeds.
std::string_view LeadingBlanks(std::string_view text, std::size_t lineStart) {
    std::size_t end = lineStart;
    while (end < text.size() && (IsBlank(text[end]) || text[end] == '\f')) {
        ++end;
    }
    return text.substr(lineStart, end - lineStart);
}

// The skeleton a declaration asks for, at its indentation. A top-level type names its author
// and version first; a nested one belongs to the same author and version and names neither.
void WriteSkeleton(TSkeletonLines& lines, const TDeclaration& declaration, std::string_view author,
                   std::string_view version) {
    const bool type = IsType(declaration.kind);
    const bool callable = declaration.kind == TDeclarationKind::Method ||
                          declaration.kind == TDeclarationKind::Constructor;
    if (type && declaration.depth == 0) {
        lines.Tag("@author", author);
        lines.Tag("@version", version);
    }
    if (type || callable) {
        for (const std::string& name : declaration.typeParameters) {
            lines.TypeParameterTag(name);
        }
    }
    if (callable || declaration.kind == TDeclarationKind::Record) {
        for (const std::string& name : declaration.parameters) {
            lines.Tag("@param", name);
        }
    }
    if ((declaration.kind == TDeclarationKind::Method && !declaration.returnsVoid) ||
        declaration.kind == TDeclarationKind::AnnotationElement) {
        lines.Tag("@return");
    }
    if (callable) {
        for (const std::string& thrown : declaration.thrown) {
            lines.Tag("@throws", thrown);
        }
    }
}

} // namespace

TPreciseCounts& TPreciseCounts::operator+=(const TPreciseCounts& other) {
    added += other.added;
    completed += other.completed;
    tagsAdded += other.tagsAdded;
    staleTags += other.staleTags;
    incomplete += other.incomplete;
    generated += other.generated;
    sharedLine += other.sharedLine;
    return *this;
}

TPreciseOutcome PlanPreciseComments(std::string_view text, std::string_view author,
                                    std::string_view version, java::TAccessLevel level,
                                    TEditPlan& plan, bool packageInfo, bool passOverGenerated) {
    return TPrecisePlanner().Plan(text, author, version, level, plan, packageInfo,
                                  passOverGenerated);
}

TPreciseOutcome TPrecisePlanner::Plan(std::string_view text, std::string_view author,
                                      std::string_view version, java::TAccessLevel level,
                                      TEditPlan& plan, bool packageInfo, bool passOverGenerated) {
    TPreciseOutcome outcome;
    java::TReadOptions options;
    options.markdownDocComments = FMarkdownDocComments;
    const java::TReadResult& read = FReading.Read(text, options);
    if (!read.ok) {
        outcome.read = false;
        outcome.errorLine = read.errorLine;
        return outcome;
    }
    // Comments in a generated file would be gone with its next generation.
    if (passOverGenerated && FGenerated.Generated(text, read)) {
        outcome.counts.generated = 1;
        return outcome;
    }
    const std::string oneLineAuthor = CommentText(author);
    const std::string oneLineVersion = CommentText(version);
    const auto planFor = [&](const TDeclaration& declaration) {
        if (!Wanted(declaration, level)) {
            return;
        }
        // Every doc comment the reader attaches is the declaration's, as the compiler takes it
        // (a run of "////" lines and "/**/" included): a skeleton under it would leave it
        // dangling.
        if (declaration.docComment) {
            const TCompletion completion = FCompleter.Plan(text, declaration, plan);
            outcome.counts.completed += completion.tags > 0 ? 1 : 0;
            outcome.counts.tagsAdded += completion.tags;
            outcome.counts.staleTags += completion.staleTags;
            outcome.counts.incomplete += completion.incomplete ? 1 : 0;
            return;
        }
        // Whole lines go in front of the line only where no code and no comment opened on an
        // earlier line comes before the declaration on it; comments that open on the line
        // (as in "/* package */ void f()") stay with the declaration, under the skeleton, which
        // takes the line's indentation. A form feed there is a page break, not indentation:
        // it stays on the declaration's line.
        if (declaration.sharesLine) {
            ++outcome.counts.sharedLine;
            return;
        }
        const std::string_view blanks = LeadingBlanks(text, declaration.lineStart);
        std::string_view indent = blanks;
        if (blanks.find('\f') != std::string_view::npos) {
            FIndent.assign(blanks);
            std::erase(FIndent, '\f');
            indent = FIndent;
        }
        TSkeletonLines lines(plan.LinesToAppend(), indent);
        WriteSkeleton(lines, declaration, oneLineAuthor, oneLineVersion);
        lines.Finish();
        plan.InsertAppended(declaration.lineStart);
        ++outcome.counts.added;
    };
    // The package declaration comes first in the text; javadoc reads its comment only in
    // package-info.java.
    if (packageInfo && read.package) {
        planFor(*read.package);
    }
    for (const TDeclaration& declaration : read.declarations) {
        planFor(declaration);
    }
    return outcome;
}

} // namespace quillmark
