// Input that is not Java, or barely: random bytes, truncated and bracket-strewn sources, and
// megabytes of open brackets or comment starts. The reader must end without crashing, in time
// linear in the size (no stack that grows with nesting), and whatever it reports must begin at
// a token: never inside a comment or a literal. One reading of such sources one after another
// reads each as a reading of it alone does.
#include "DeclarationSummary.h"
#include "JavaSample.h"
#include "core/java/JavaDeclarations.h"
#include "core/java/JavaLexer.h"
#include "core/java/UnicodeEscapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

namespace quillmark::java {
namespace {

using test::kSample;

// The offsets of the tokens a declaration may begin at: names, keywords and "@".
std::set<std::size_t> DeclarationTokenStarts(std::string_view source) {
    const TEscapedSource escaped(source);
    const std::string_view text = escaped.Text();
    const TLexResult lexed = LexJava(text);
    std::set<std::size_t> starts;
    for (const TToken& token : lexed.tokens) {
        if (token.kind == TTokenKind::Identifier ||
            (token.kind == TTokenKind::Operator && text.substr(token.start, 2) != "<<" &&
             (text[token.start] == '@' || text[token.start] == '<'))) {
            starts.insert(escaped.SourceOffset(token.start));
        }
    }
    return starts;
}

// Reads source and checks what a successful read reports.
void CheckRead(std::string_view source) {
    const TReadResult result = ReadDeclarations(source);
    if (!result.ok) {
        EXPECT_GE(result.errorLine, 1u);
        EXPECT_TRUE(result.declarations.empty());
        return;
    }
    if (result.declarations.empty()) {
        return;
    }
    const std::set<std::size_t> starts = DeclarationTokenStarts(source);
    std::size_t previous = 0;
    for (const TDeclaration& d : result.declarations) {
        ASSERT_TRUE(starts.count(d.start)) << d.name << " begins at " << d.start;
        EXPECT_GE(d.start, previous);
        previous = d.start;
        ASSERT_LE(d.lineStart, d.start);
        const std::string_view before = source.substr(d.lineStart, d.start - d.lineStart);
        EXPECT_EQ(before.find_first_of("\r\n"), std::string_view::npos);
        if (d.docComment) {
            EXPECT_LE(d.docComment->end, d.start);
        }
    }
}

TEST(HostileInput, TheSampleReadsWhole) {
    const TReadResult result = ReadDeclarations(kSample);
    ASSERT_TRUE(result.ok) << "fails at line " << result.errorLine;
    const std::vector<std::string> expected = {
        "interface Shape<T>",
        "  method area()",
        "  method describe()",
        "  method index<K,V>(values) throws java.io.IOException",
        "record Circle(r,tags)",
        "  constructor Circle(r,tags)",
        "  method area()",
        "class Square",
        "  field a,b,c",
        "  constructor Square(side)",
        "  method area() @Override",
        "enum Color",
        "  constant RED",
        "  constant GREEN",
        "  constant BLUE",
        "  field c",
        "  constructor Color(c)",
        "  method code()",
        "annotation Tag",
        "  element value()",
        "  element ids()"};
    EXPECT_EQ(test::Summaries(kSample), expected);
    CheckRead(kSample);
}

TEST(HostileInput, EveryTruncationOfASource) {
    for (std::size_t size = 0; size <= kSample.size(); ++size) {
        CheckRead(kSample.substr(0, size));
    }
}

TEST(HostileInput, OneReadingOfSourceAfterSourceReadsEachAsAlone) {
    // Truncations of the sample read and fail, with more declarations or fewer than the source
    // before; among them a package, a module and escapes that are read translated.
    std::vector<std::string> sources = {"package a.b;\nclass P<T> { void m(int x) throws E {} }",
                                        "module m { requires a; }",
                                        "class \\u0041 { int \\u0062, c; void m(int \\u0078) {} }"};
    for (std::size_t size = kSample.size(); size > 0; size -= std::min<std::size_t>(size, 7)) {
        sources.emplace_back(kSample.substr(0, size));
    }
    sources.emplace_back(kSample);
    TDeclarationReading reading;
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& source : sources) {
            SCOPED_TRACE(source);
            ASSERT_EQ(reading.Read(source), ReadDeclarations(source));
        }
        std::reverse(sources.begin(), sources.end());
    }
}

TEST(HostileInput, RandomBytes) {
    std::mt19937 random(20240601);
    // Mostly the bytes that matter to the lexer and the reader, with some of any kind.
    const std::string_view alphabet = "{}()[]<>;,.@=\"'/*\\u\n\r\t abcAZ09_$";
    for (int round = 0; round < 3000; ++round) {
        std::string source(random() % 400, ' ');
        for (char& c : source) {
            c = random() % 8 == 0 ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
        }
        CheckRead(source);
    }
}

TEST(HostileInput, BracketSoupMixedIntoASource) {
    std::mt19937 random(7);
    const std::string_view soup = "({[<>]})\"'/*";
    for (int round = 0; round < 2000; ++round) {
        std::string source(kSample);
        for (int insert = 0; insert < 1 + static_cast<int>(random() % 4); ++insert) {
            std::string run(1 + random() % 8, ' ');
            for (char& c : run) {
                c = soup[random() % soup.size()];
            }
            source.insert(random() % source.size(), run);
        }
        CheckRead(source);
    }
}

// A megabyte of each: explicit stacks, no recursion, and one pass.
TEST(HostileInput, MegabytesOfOpenBracketsAndCommentStarts) {
    const std::size_t n = 1 << 20;
    const std::string parens(n, '(');
    struct TCase {
        std::string source;
        bool ok;
        std::size_t errorLine;
    };
    std::string nested;
    for (std::size_t i = 0; i < n / 10; ++i) {
        nested += "class A {\n";
    }
    std::string commentStarts;
    std::string deepType;
    for (std::size_t i = 0; i < n / 3; ++i) {
        commentStarts += "/* ";
        deepType += "L<";
    }
    const std::vector<TCase> cases = {
        {parens, false, 1},
        {"class A { void f() {\n" + parens + "} }", false, 2},
        // A closing bracket of another kind, deep down: reading stops there.
        {"class A { void f() {\n" + parens.substr(0, 40) + "\n] } }", false, 3},
        {"class A { void f() { " + std::string(n, '{') + std::string(n, '}') + " } int x; }", true,
         0},
        {"class A { " + deepType + "T" + std::string(n / 3, '>') + " x; }", true, 0},
        {"class A { @B" + parens + " int x; }", false, 1},
        {commentStarts, false, 1},
        {commentStarts + "*/ class A {}", true, 0},
        {nested, false, n / 10},
        {std::string(n, '"'), false, 1},
        {"class A { int x = " + std::string(n, '-') + "1; }", true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 40));
        const TReadResult result = ReadDeclarations(c.source);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.errorLine, c.errorLine);
    }
}

} // namespace
} // namespace quillmark::java
