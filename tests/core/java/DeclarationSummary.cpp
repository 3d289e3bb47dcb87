#include "DeclarationSummary.h"

#include "DeclarationNames.h"

#include <gtest/gtest.h>

namespace quillmark::java::test {

std::string Summary(const TDeclaration& declaration) {
    const TDeclarationKind kind = declaration.kind;
    std::string text = std::string(declaration.depth * 2, ' ') + KindName(kind) + ' ' +
                       (declaration.names.empty() ? declaration.name : Joined(declaration.names));
    if (!declaration.typeParameters.empty()) {
        text += '<' + Joined(declaration.typeParameters) + '>';
    }
    if (kind == TDeclarationKind::Method || kind == TDeclarationKind::Constructor ||
        kind == TDeclarationKind::Record || kind == TDeclarationKind::AnnotationElement) {
        text += '(' + Joined(declaration.parameters) + ')';
    }
    if (!declaration.thrown.empty()) {
        text += " throws " + Joined(declaration.thrown);
    }
    if (kind == TDeclarationKind::Method && declaration.returnsVoid) {
        text += " void";
    }
    if (declaration.isOverride) {
        text += " @Override";
    }
    return text;
}

std::vector<std::string> Summaries(std::string_view source) {
    const TReadResult result = ReadDeclarations(source);
    EXPECT_TRUE(result.ok) << "fails at line " << result.errorLine;
    std::vector<std::string> summaries;
    for (const TDeclaration& declaration : result.declarations) {
        summaries.push_back(Summary(declaration));
    }
    return summaries;
}

void CheckSummaries(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Summaries(c.source), c.expected);
    }
}

} // namespace quillmark::java::test
