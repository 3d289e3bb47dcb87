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

// Whether a line of a "///" run is one of documentation: neither a banner of slashes and blanks
// nor a line of four or more slashes, a line comment commented out again. Compilers before
// Markdown comments take neither as a doc comment, and compilers since take the comment that
// goes in front of the declaration instead.
bool DocumentationLine(std::string_view line) {
    const std::size_t slashes = line.find("///");
    if (line.substr(slashes + 3).starts_with('/')) {
        return false;
    }
    return std::any_of(line.begin(), line.end(), [](char c) { return c != '/' && !IsBlank(c); });
}

// Whether a doc comment documents: a "///" run documents when one of its lines does.
bool Documents(std::string_view text, java::TSpan comment) {
    std::string_view body = text.substr(comment.start, comment.end - comment.start);
    if (!body.starts_with("///")) {
        return true;
    }
    while (!body.empty()) {
        const std::size_t end = LineEndFrom(body, 0);
        if (DocumentationLine(body.substr(0, end))) {
            return true;
        }
        body.remove_prefix(PastLineEnd(body, end));
    }
    return false;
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
    const java::TReadResult& read = FReading.Read(text);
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
        if (declaration.docComment && Documents(text, *declaration.docComment)) {
            const TCompletion completion = FCompleter.Plan(text, declaration, plan);
            outcome.counts.completed += completion.tags > 0 ? 1 : 0;
            outcome.counts.tagsAdded += completion.tags;
            outcome.counts.staleTags += completion.staleTags;
            return;
        }
        // Whole lines go in front of the line only where nothing but its indentation comes
        // before the declaration: neither code nor the end of a comment or text block.
        const std::string_view indent =
            text.substr(declaration.lineStart, declaration.start - declaration.lineStart);
        if (declaration.sharesLine || !std::all_of(indent.begin(), indent.end(), IsBlank)) {
            ++outcome.counts.sharedLine;
            return;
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
