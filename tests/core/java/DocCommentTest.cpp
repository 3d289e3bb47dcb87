// Which doc comment documents a declaration: the nearest one between the token before the
// declaration's first token and that token, as javac attaches it.
#include "core/java/JavaDeclarations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::java {
namespace {

struct TDocCase {
    std::string_view source;
    // "name: comment text" for each declaration, "name: -" for one without.
    std::vector<std::string> expected;
    bool markdown = true;
};

std::vector<std::string> DocComments(std::string_view source, bool markdown) {
    const TReadResult result = ReadDeclarations(source, {markdown});
    EXPECT_TRUE(result.ok) << "fails at line " << result.errorLine;
    std::vector<std::string> comments;
    for (const TDeclaration& declaration : result.declarations) {
        const auto& span = declaration.docComment;
        comments.push_back(
            declaration.name + ": " +
            (span ? std::string(source.substr(span->start, span->end - span->start)) : "-"));
    }
    return comments;
}

TEST(DocComments, AttachLikeJavac) {
    const std::vector<TDocCase> cases = {
        {"/** A */ class A { /** f */ int f, g; int h; }", {"A: /** A */", "f: /** f */", "h: -"}},
        {"/** one */ /** two */ class A {}", {"A: /** two */"}},
        {"/** doc */ /* plain */ // line\n class A {}", {"A: /** doc */"}},
        // Only the comments before the first annotation count.
        {"/** x */ @Deprecated /** y */ public class A {}", {"A: /** x */"}},
        {"@Deprecated /** y */ public class A {}", {"A: -"}},
        // Any token between takes the comment.
        {"class A { /** f */ ; int g; }", {"A: -", "g: -"}},
        {"/** package */ package a; class A {}", {"A: -"}},
        // "/**/" is an empty doc comment; a banner of stars is one too.
        {"/**/ class A {} /***/ class B {}", {"A: /**/", "B: /***/"}},
        {"class A { /** Doc. */ /**/ int write(int x) {} }", {"A: -", "write: /**/"}},
        {"/*****\n * Banner\n *****/\nclass A {}", {"A: /*****\n * Banner\n *****/"}},
        {"class A { /** t */ <T> void f() {} }", {"A: -", "f: /** t */"}},
        {"enum E { /** a */ A, /** b */ @Deprecated B; /** c */ E() {} }",
         {"E: -", "A: /** a */", "B: /** b */", "E: /** c */"}},
        {"class A { void f() { /** inside */ } int g; }", {"A: -", "f: -", "g: -"}},
    };
    for (const TDocCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(DocComments(c.source, c.markdown), c.expected);
    }
}

TEST(DocComments, MarkdownRuns) {
    const std::vector<TDocCase> cases = {
        {"/// One\n   /// two\nclass A {}", {"A: /// One\n   /// two"}},
        {"/// One\r\n/// two\r\nclass A {}", {"A: /// One\r\n/// two"}},
        // A line without "///" ends the run; the nearest run documents.
        {"/// a\n\n/// b\nclass A {}", {"A: /// b"}},
        {"/** a */\n/// b\nclass A {}", {"A: /// b"}},
        {"/// b\n/** a */\nclass A {}", {"A: /** a */"}},
        // As for javac, a run may begin after code on its line.
        {"class A { int x; /// y\n /// z\n int y; }", {"A: -", "x: -", "y: /// y\n /// z"}},
        {"class A { /// a\n int x; /// b\n int y; }", {"A: -", "x: /// a", "y: /// b"}},
        {"/// One\nclass A {}", {"A: -"}, false},
        // A fourth slash is the first byte of the text, for javac as well: "////" lines begin a
        // run or go on with one (whether they document is the precise pass's judgement).
        {"//// a\nclass A {}", {"A: //// a"}},
        {"/// a\n//// b\nclass A {}", {"A: /// a\n//// b"}},
        {"//// a\nclass A {}", {"A: -"}, false},
    };
    for (const TDocCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(DocComments(c.source, c.markdown), c.expected);
    }
}

} // namespace
} // namespace quillmark::java
