#include "core/precise/PrecisePass.h"

#include "core/edit/CommentTemplates.h"
#include "core/precise/CommentCompletion.h"
#include "core/text/ByteClasses.h"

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

// Whether a doc comment documents: a run of "///" lines that hold nothing but slashes is a
// banner drawn across the code, which compilers before Markdown comments never took as one.
bool Documents(std::string_view text, java::TSpan comment) {
    const std::string_view body = text.substr(comment.start, comment.end - comment.start);
    if (!body.starts_with("///")) {
        return true;
    }
    return std::any_of(body.begin(), body.end(), [](char c) { return c != '/' && !IsBlank(c); });
}

// The skeleton a declaration asks for, at its indentation.
void WriteSkeleton(TSkeletonLines& lines, const TDeclaration& declaration, std::string_view author,
                   std::string_view version) {
    const bool type = IsType(declaration.kind);
    const bool callable = declaration.kind == TDeclarationKind::Method ||
                          declaration.kind == TDeclarationKind::Constructor;
    if (type || callable) {
        for (const std::string& name : declaration.typeParameters) {
            lines.Tag("@param", "<" + name + ">");
        }
    }
    if (callable || declaration.kind == TDeclarationKind::Record) {
        for (const std::string& name : declaration.parameters) {
            lines.Tag("@param", name);
        }
    }
    if (type) {
        lines.Tag("@author", author);
        lines.Tag("@version", version);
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
    sharedLine += other.sharedLine;
    return *this;
}

TPreciseOutcome PlanPreciseComments(std::string_view text, std::string_view author,
                                    std::string_view version, java::TAccessLevel level,
                                    TEditPlan& plan) {
    TPreciseOutcome outcome;
    const java::TReadResult read = java::ReadDeclarations(text);
    if (!read.ok) {
        outcome.read = false;
        outcome.errorLine = read.errorLine;
        return outcome;
    }
    const std::string oneLineAuthor = OnOneLine(author);
    const std::string oneLineVersion = OnOneLine(version);
    TSkeletonLines lines;
    for (const TDeclaration& declaration : read.declarations) {
        if (!Wanted(declaration, level)) {
            continue;
        }
        if (declaration.docComment && Documents(text, *declaration.docComment)) {
            const TCompletion completion = PlanCompletion(text, declaration, plan);
            outcome.counts.completed += completion.tags > 0 ? 1 : 0;
            outcome.counts.tagsAdded += completion.tags;
            outcome.counts.staleTags += completion.staleTags;
            continue;
        }
        // Whole lines go in front of the line only where nothing but its indentation comes
        // before the declaration: neither code nor the end of a comment or text block.
        const std::string_view indent =
            text.substr(declaration.lineStart, declaration.start - declaration.lineStart);
        if (declaration.sharesLine || !std::all_of(indent.begin(), indent.end(), IsBlank)) {
            ++outcome.counts.sharedLine;
            continue;
        }
        lines.Begin(indent);
        WriteSkeleton(lines, declaration, oneLineAuthor, oneLineVersion);
        plan.Insert(declaration.lineStart, lines.Finish());
        ++outcome.counts.added;
    }
    return outcome;
}

} // namespace quillmark
