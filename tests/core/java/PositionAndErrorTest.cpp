// Where declarations begin (offsets, lines, shared lines, through \uXXXX escapes), and where
// reading stops on a source that is not Java.
#include "DeclarationSummary.h"
#include "core/java/JavaDeclarations.h"
#include "core/java/SourceLines.h"
#include "core/java/UnicodeEscapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark::java {
namespace {

// "name start line lineStart" and " shares" for a declaration that shares its line.
std::vector<std::string> Positions(std::string_view source) {
    const TReadResult result = ReadDeclarations(source);
    EXPECT_TRUE(result.ok) << "fails at line " << result.errorLine;
    const TSourceLines lines(source);
    std::vector<std::string> positions;
    for (const TDeclaration& d : result.declarations) {
        positions.push_back(d.name + ' ' + std::to_string(d.start) + ' ' +
                            std::to_string(lines.LineOf(d.start)) + ' ' +
                            std::to_string(d.lineStart) + (d.sharesLine ? " shares" : ""));
    }
    return positions;
}

TEST(Positions, StartLineAndSharedLine) {
    struct TCase {
        std::string_view source;
        std::vector<std::string> expected;
    };
    const std::vector<TCase> cases = {
        // Lines end at \n, \r\n and a lone \r.
        {"class A {\r\n  int a;\r  /** d */\r\n  @X int b; int c;\n}",
         {"A 0 1 0", "a 13 2 11", "b 34 4 32", "c 44 4 32 shares"}},
        {"class A {\n  <T> void f() {}\n  public static <T> A() {}\n}",
         {"A 0 1 0", "f 12 2 10", "A 30 3 28"}},
        {"/** d */ @Deprecated\npublic class A {}", {"A 9 1 0"}},
        {"class A {\n  /* c */ int x;\n}", {"A 0 1 0", "x 20 2 10"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Positions(c.source), c.expected);
    }
}

TEST(Positions, UnicodeEscapesFormDelimitersAndNames) {
    struct TCase {
        std::string_view source;
        std::vector<std::string> names;
    };
    const std::vector<TCase> cases = {
        {R"(class A { String s = \u0022;}\u0022; int y; })", {"A", "s", "y"}},
        {R"(/* c \u002a\u002f class A { })", {"A"}},
        // After an odd number of backslashes "\u" is no escape.
        {R"(class A { String s = "\\u0022"; int y; })", {"A", "s", "y"}},
        // A name keeps the escapes it is spelled with.
        {R"(class A { \u0069nt \u0061b\uuu0063; })", {"A", R"(\u0061b\uuu0063)"}},
        // An escaped line end ends a line comment.
        {R"(class A { // c\u000a int x; })", {"A", "x"}},
        {"class A { // c \\\\u000a int x;\n}", {"A"}},
        {R"(class A { String s = "\u"; })", {"A", "s"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.source);
        const TReadResult result = ReadDeclarations(c.source);
        ASSERT_TRUE(result.ok) << "fails at line " << result.errorLine;
        std::vector<std::string> names;
        for (const TDeclaration& declaration : result.declarations) {
            names.push_back(declaration.name);
        }
        EXPECT_EQ(names, c.names);
    }
    // Offsets are those of the source, not of the translated text.
    const TReadResult result = ReadDeclarations(R"(class A { \u0069nt x; /**\u002a/ int y; })");
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.declarations.size(), 3u);
    EXPECT_EQ(result.declarations[1].start, 10u);
    EXPECT_EQ(result.declarations[2].docComment, (TSpan{22, 32}));
    EXPECT_EQ(result.declarations[2].start, 33u);
    // Characters of two and three UTF-8 bytes: every byte of one maps to its escape.
    const TReadResult wide = ReadDeclarations(R"(class \u00e9\u4e2d { int y; })");
    ASSERT_TRUE(wide.ok);
    ASSERT_EQ(wide.declarations.size(), 2u);
    EXPECT_EQ(wide.declarations[0].name, R"(\u00e9\u4e2d)");
    EXPECT_EQ(wide.declarations[1].start, 21u);
    // A character beyond 0xFFFF is two escapes of surrogates, spelled so.
    const TReadResult pair = ReadDeclarations(R"(class A { void m(int \u0061\ud835\udc00) {} })");
    ASSERT_TRUE(pair.ok);
    ASSERT_EQ(pair.declarations.size(), 2u);
    EXPECT_EQ(pair.declarations[1].parameters, (std::vector<std::string>{R"(\u0061\ud835\udc00)"}));
}

// All a read reports: whether it failed and where, and each declaration with its offsets.
std::vector<std::string> Everything(const TReadResult& result) {
    std::vector<std::string> lines = {std::to_string(result.ok) + ' ' +
                                      std::to_string(result.errorLine)};
    for (const TDeclaration& d : result.declarations) {
        lines.push_back(test::Summary(d) + ' ' + std::to_string(d.start) + ' ' +
                        std::to_string(d.lineStart) + ' ' + std::to_string(d.sharesLine) + ' ' +
                        (d.docComment ? std::to_string(d.docComment->start) + '-' +
                                            std::to_string(d.docComment->end)
                                      : "-"));
    }
    return lines;
}

// A source whose escapes read inside literals and comments as their characters do is read
// untranslated; wherever an escape sits, that must give what the translation gives: inside
// literals and comments of every kind, next to their delimiters, and in code, where the
// untranslated read fails and the translation is read instead.
TEST(Positions, EscapesReadAsTheyStandAsTranslated) {
    constexpr std::string_view kSource = "/** d */\nclass A { /* c */ String s = \"x\"; char c = "
                                         "'y';\n  /// m\n  int f() { return \"\"\"\n  t\"\"\""
                                         ".length(); } // e\n  int g;\n}\n";
    const std::vector<std::string_view> escapes = {
        R"(\u0041)",       R"(\uu4e2d)", R"(\u0020)",  R"(\u002a)",  R"(\u002f)",
        R"(\u0022)",       R"(\u0027)",  R"(\u005c)",  R"(\u000a)",  R"(\\u0041)",
        R"(\u002a\u002f)", R"(*\u002f)", R"(/\u002a)", R"(\u002a/)", R"(\u002f/)"};
    TReadOptions translated;
    translated.readInertEscapesAsTheyStand = false;
    for (const std::string_view escape : escapes) {
        for (std::size_t offset = 0; offset <= kSource.size(); ++offset) {
            std::string source(kSource);
            source.insert(offset, escape);
            SCOPED_TRACE(source);
            EXPECT_EQ(Everything(ReadDeclarations(source)),
                      Everything(ReadDeclarations(source, translated)));
        }
    }
}

TEST(Positions, EscapesThatReadInsideLiteralsOrComments) {
    struct TCase {
        std::string_view source;
        bool read;
    };
    const std::vector<TCase> cases = {
        {R"("\u0041\u4e2d" /* \u002a */)", false},
        {R"("\u0022")", true},
        {R"('\u005c')", true},
        {R"(// \u000d)", true},
        {R"(/* \u002a/)", true},
        {R"(/* *\u002f)", true},
        {R"(/**\u002f)", true},
        {R"(//\u002f)", true},
        {R"(/* \u002a\u002f)", true},
        // After an odd number of backslashes "\u" is no escape.
        {R"("\\u0022")", false},
        {R"("\\\u0022")", true},
        {R"(\u00)", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(HoldsEscapesReadInsideLiterals(c.source), c.read) << c.source;
    }
    // Found wherever it lies in a long text, which is looked through in blocks.
    for (std::size_t offset = 0; offset < 200; ++offset) {
        const std::string before(offset, 'x');
        const std::string after(60, 'x');
        EXPECT_TRUE(HoldsEscapesReadInsideLiterals(before + R"(\uu0027)" + after)) << offset;
        EXPECT_FALSE(HoldsEscapesReadInsideLiterals(before + R"(\uu0127)" + after)) << offset;
    }
}

TEST(Errors, LineWhereReadingStops) {
    struct TCase {
        std::string_view source;
        std::size_t line;
    };
    const std::vector<TCase> cases = {
        {"class A {\n /* open\n\n", 2},
        {"class A {\n String s = \"abc\n\";}", 2},
        {"class A {\n String s = \"abc\\\n\";}", 2},
        {"class A {\n char c = 'a\n'; }", 2},
        {"class A {\n String s = \"\"\"\n abc\n", 2},
        {"class A {\n String s = \"\"\"abc\"\"\"; }", 2},
        // Brackets: the one that does not match, or the innermost one left open.
        {"class A {\n void f() {\n (\n }\n}", 4},
        {"class A {\n void f() {\n\n", 2},
        {"class A {\n int x;\n", 1},
        {"class A { }\n}", 2},
        {"class A {\n int[ x;\n}", 2},
        {"class A {\n List<int x;\n}", 2},
        {"class A {\n int x = f(;\n}", 3},
        // Not Java.
        {"class A {\n int # x;\n}", 2},
        {"class A {\n int f(;\n}", 2},
        {"int x;", 1},
        {"class A {\n int class;\n}", 2},
        {"class A {\n void f() throws { }\n}", 2},
        {"class A {\x1a}", 1},
        // In a body, which is passed over by its bytes: the same faults at the same lines.
        {"class A {\n void f() {\n s = \"a\n\"; }\n}", 3},
        {"class A {\n void f() {\n c = 'a\n'; }\n}", 3},
        {"class A {\n void f() {\n /* open\n", 3},
        {"class A {\n void f() {\n t = \"\"\"abc\"\"\"; }\n}", 3},
        {"class A {\n void f() {\n x # y;\n }\n}", 3},
        {"class A {\n void f() {\n a \\ b;\n }\n}", 3},
        {"class A {\n void f() {\n\x1a }\n}", 3},
        {"class A {\n void f() {\n ( ]\n }\n}", 3},
        // Brackets in literals and comments do not count.
        {"class A {\n void f() { c = '}'; s = \"{\"; /* } */ // }\n }\n int class;\n}", 4},
        // A lexical error anywhere wins over a fault of the reading before it.
        {"class A {\n int class;\n void f() { # }\n}", 3},
        {"class A {\n void f() { ( ] }\n String s = \"a\n}", 3},
        {"module m {\n # }", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.source);
        const TReadResult result = ReadDeclarations(c.source);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorLine, c.line);
        EXPECT_TRUE(result.declarations.empty());
    }
    EXPECT_TRUE(ReadDeclarations("class A {}\x1a").ok);
    for (std::string_view body :
         {"/*/ } */", "c = '\\''; d = '\\\\';", "s = \"\\\" }\";",
          "t = \"\"\"\n }\\\"\"\" }\n\"\"\";", "a /= b; // }\r", "x = y[(z)] / {w};"}) {
        SCOPED_TRACE(body);
        const TReadResult result =
            ReadDeclarations("class A { void f() { " + std::string(body) + " } int x; }");
        ASSERT_TRUE(result.ok) << "fails at line " << result.errorLine;
        EXPECT_EQ(result.declarations.size(), 3u);
    }
}

} // namespace
} // namespace quillmark::java
