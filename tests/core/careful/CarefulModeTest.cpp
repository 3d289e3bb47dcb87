#include "core/careful/CarefulMode.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

// A text in which each "^" marks the offset of one insertion the pass asks about, in order, and
// the decisions expected there: I insert, S inside comments or strings, D already documented.
struct TDecisionCase {
    const char* what;
    const char* marked;
    const char* expected;
};

void PrintTo(const TDecisionCase& c, std::ostream* out) {
    *out << c.what;
}

class Decisions : public ::testing::TestWithParam<TDecisionCase> {};

TEST_P(Decisions, FirstRuleThatAppliesDecides) {
    std::string text;
    std::vector<std::size_t> offsets;
    for (const char* c = GetParam().marked; *c != '\0'; ++c) {
        if (*c == '^') {
            offsets.push_back(text.size());
        } else {
            text += *c;
        }
    }
    TCarefulMode careful;
    careful.BeginText(text);
    std::string decided;
    TLeftOutCounts expectedCounts;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        switch (careful.Decide(offsets[i])) {
        case TCarefulDecision::Insert:
            decided += 'I';
            break;
        case TCarefulDecision::InsideCommentOrString:
            decided += 'S';
            break;
        case TCarefulDecision::AlreadyDocumented:
            decided += 'D';
            break;
        }
        const char expected = GetParam().expected[i];
        expectedCounts.insideCommentsOrStrings += expected == 'S' ? 1 : 0;
        expectedCounts.alreadyDocumented += expected == 'D' ? 1 : 0;
    }
    EXPECT_EQ(decided, GetParam().expected);
    EXPECT_EQ(careful.LeftOut(), expectedCounts);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Decisions,
    ::testing::Values(
        // 1: strictly inside a block comment, text block or literal.
        TDecisionCase{"inside a block comment", "/* a;\n^b; */\n", "S"},
        TDecisionCase{"inside a doc comment", "/**\n^ * a;\n */\n", "S"},
        TDecisionCase{"at a comment's first byte", "x;\n^/* a */ int y;\n", "I"},
        TDecisionCase{"after a comment's end", "/* a\n*/\n^int y;\n", "I"},
        TDecisionCase{"inside a text block", "s = \"\"\"\n^a;\n\"\"\";\n^int y;\n", "SI"},
        TDecisionCase{"escaped quotes keep a text block open",
                      "s = \"\"\"\n\\\"\"\"\n^a\"\"\";\n^b;\n", "SI"},
        TDecisionCase{"a string without its closing quote ends at the line end",
                      "s = \"a;\n^int y; t = \"/*\";\n^int z;\n", "II"},
        TDecisionCase{"openers inside literals and line comments",
                      "c = '\"'; s = \"\\\"/*\"; d = '\\''; // \"/*\n^int y;\n", "I"},
        TDecisionCase{"quotes inside a block comment", "/* \" ' */\n^int y;\n", "I"},
        TDecisionCase{"\"/*/\" does not end a comment", "/*/ a\n^b */\n", "S"},
        TDecisionCase{"unterminated block comment", "/* open\n^int y;\n", "S"},
        TDecisionCase{"unterminated doc comment", "/** open\n^int y;\n", "S"},
        TDecisionCase{"unterminated text block", "s = \"\"\"\n^int y;\n", "S"},
        // 2: a doc comment after Q.
        TDecisionCase{"doc comment at Q", "^/** Doc */ int y;\n", "D"},
        TDecisionCase{"indented doc comment after Q", "^    /** Doc */\n    int y;\n", "D"},
        TDecisionCase{"annotations, then a doc comment",
                      "^@A @b.c.D(x = \")\", y = {1, 2}) @E()\n/** Doc */\nint y;\n", "D"},
        TDecisionCase{"the empty comment is no doc comment", "^/**/ int y;\n", "I"},
        TDecisionCase{"a line comment between", "^// see below\n/** Doc */\nint y;\n", "I"},
        // 3: a doc comment before Q.
        TDecisionCase{"doc comment before", "/** Doc */\n^int y;\n", "D"},
        TDecisionCase{"blank line after a doc comment", "/** Doc */\n\n^int y;\n", "D"},
        TDecisionCase{"annotations after a doc comment",
                      "/** Doc */\n@A\n@b.c.D(\"(\", f(1))\n^int y;\n", "D"},
        TDecisionCase{"nested annotations", "/** Doc */\n@A(@B(1), c = @C)\n^int y;\n", "D"},
        TDecisionCase{"plain comment before", "/* c */\n^int y;\n", "I"},
        TDecisionCase{"line comment after a doc comment", "/** Doc */\n// note\n^int y;\n", "I"},
        TDecisionCase{"an argument list that never closes", "/** Doc */\n@A(\n^int y;\n", "I"},
        TDecisionCase{"@interface is no annotation", "/** Doc */ @interface\n^A {}\n", "I"},
        TDecisionCase{"an @ inside a string", "/** Doc */ \"@A\n^int y;\n", "I"},
        TDecisionCase{"Q inside an argument list", "/** Doc */\n@A(x,\n^y)\nint z;\n", "I"},
        // 4: this run's own insertions.
        TDecisionCase{"two insertions at one line start", "^^^class A{int x; int y;\n", "IDD"},
        TDecisionCase{"an earlier insertion, annotations between", "^@A\n@B(1)\n^int y;\n", "ID"},
        TDecisionCase{"an earlier insertion, code between", "^int x;\n^int y;\n", "II"},
        TDecisionCase{"an earlier insertion inside an annotation", "@A(x,\n^y) @B\n^int z;\n",
                      "II"},
        TDecisionCase{"inside a comment wins over rule 4", "^int x; /* a\n^b */\n", "IS"},
        TDecisionCase{"left out at one place, then again", "/** D */\n^^int x; int y;\n", "DD"}),
    test::TCaseName());

TEST(CarefulMode, CountsAddUpOverTextsAndEachTextStartsAfresh) {
    TCarefulMode careful;
    careful.BeginText("/* a\nb */\nint x;\n");
    EXPECT_EQ(careful.Decide(5), TCarefulDecision::InsideCommentOrString);
    EXPECT_EQ(careful.Decide(10), TCarefulDecision::Insert);
    // A new text: the insertion at 10 in the old one does not count, and offsets start over.
    careful.BeginText("/** a */\nint x;\nint y;\n");
    EXPECT_EQ(careful.Decide(9), TCarefulDecision::AlreadyDocumented);
    EXPECT_EQ(careful.Decide(16), TCarefulDecision::Insert);
    EXPECT_EQ(careful.LeftOut(), (TLeftOutCounts{1, 1}));
}

} // namespace
} // namespace quillmark
