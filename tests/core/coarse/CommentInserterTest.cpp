#include "core/run/LoadUnit.h"

#include "support/TempDir.h"

#include "support/CaseName.h"
#include "support/RandomText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

// The blocks the pass inserts, as whole lines ending in CR LF.
std::string Header(const std::string& author = "Dev", const std::string& version = "1") {
    return "/**\r\n * \r\n * \r\n * @author " + author + "\r\n * @version " + version +
           "\r\n */\r\n";
}
const std::string kField = "\r\n    /**\r\n     * \r\n     */\r\n";
std::string Method(const std::vector<std::string>& params, bool withReturn,
                   const std::vector<std::string>& exceptions = {}) {
    std::string text = "    /**\r\n     * \r\n     * \r\n";
    for (const auto& p : params) {
        text += "     * @param     " + p + " \r\n";
    }
    if (withReturn) {
        text += "     * @return    \r\n";
    }
    for (const auto& e : exceptions) {
        text += "     * @exception " + e + "\r\n     *              \r\n";
    }
    return text + "     */\r\n";
}

std::string Pass(const std::string& text, const std::string& author = "Dev",
                 const std::string& version = "1", TInsertionFilter* filter = nullptr) {
    TStringList document;
    document.SetText(text);
    InsertDocComments(document, author, version, filter);
    return document.Text();
}

TEST(CommentInserter, WorkedExampleComesOutByteForByte) {
    const std::string input = test::Fixture("Counter.java");
    ASSERT_EQ(input.size(), 397u);
    const std::string output = Pass(input, "Dev Team", "1.2");
    EXPECT_EQ(output.size(), 815u);
    EXPECT_EQ(output, test::Fixture("Counter.expected.java"));
}

struct TPassCase {
    const char* what;
    std::string input;
    std::string expected;
};

void PrintTo(const TPassCase& c, std::ostream* out) {
    *out << c.what;
}

class Inserter : public ::testing::TestWithParam<TPassCase> {};

TEST_P(Inserter, InsertsExactlyTheseBlocks) {
    EXPECT_EQ(Pass(GetParam().input), GetParam().expected);
}

const std::string kInner =
    "class A {\r\nclass B {\r\nint x;\r\nvoid g() {\r\n}\r\n}\r\nint y;\r\n}\r\n";
const std::string kOutOfStep = "class A {\r\n}\r\n/** Doc */\r\nclass B {\r\nint y;\r\n}\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Inserter,
    ::testing::Values(
        TPassCase{"empty", "", ""},
        TPassCase{"interface only", "interface I {\r\nvoid f();\r\n}\r\n",
                  "interface I {\r\nvoid f();\r\n}\r\n"},
        TPassCase{"capital Class is no keyword", "Class A {\r\n}\r\n", "Class A {\r\n}\r\n"},
        TPassCase{"indented final class", "  public final class A {\r\n}\r\n",
                  Header() + "  public final class A {\r\n}\r\n"},
        TPassCase{"abstract public class", "abstract public class A {\r\n}\r\n",
                  Header() + "abstract public class A {\r\n}\r\n"},
        TPassCase{"member on the class line", "class A{int x;}\r\n",
                  Header() + kField + "class A{int x;}\r\n"},
        TPassCase{"tab-indented field and abstract method",
                  "class A {\r\n\tint x;\r\nabstract void f();\r\n}\r\n",
                  Header() + "class A {\r\n" + kField + "\tint x;\r\n" + kField +
                      "abstract void f();\r\n}\r\n"},
        TPassCase{"doc comment above class stays above the header",
                  "/** Old. */\r\nclass A {\r\n}\r\n",
                  "/** Old. */\r\n" + Header() + "class A {\r\n}\r\n"},
        TPassCase{"line comment above a member", "class A {\r\n// note\r\nint x;\r\n}\r\n",
                  Header() + "class A {\r\n" + kField + "// note\r\nint x;\r\n}\r\n"},
        TPassCase{"two classes", "class A {\r\n}\r\nclass B {\r\n}\r\n",
                  Header() + "class A {\r\n}\r\n" + Header() + "class B {\r\n}\r\n"},
        TPassCase{"main has a parameter and no return",
                  "class A {\r\npublic static void main(String[] args) {\r\n}\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({"args"}, false) +
                      "public static void main(String[] args) {\r\n}\r\n}\r\n"},
        TPassCase{"empty parameter list", "class A {\r\nint f() {\r\n}\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({}, true) + "int f() {\r\n}\r\n}\r\n"},
        TPassCase{"other modifier becomes the type",
                  "class A {\r\npublic synchronized void f(int a) {\r\n}\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({}, true) +
                      "public synchronized void f(int a) {\r\n}\r\n}\r\n"},
        TPassCase{"throws list", "class A {\r\nvoid f() throws E1, E2 {\r\n}\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({}, false, {"E1", "E2"}) +
                      "void f() throws E1, E2 {\r\n}\r\n}\r\n"},
        TPassCase{"braces in strings count",
                  "class A {\r\nvoid f() {\r\ns = \"}\";\r\n}\r\nint x;\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({}, false) + "void f() {\r\n" + kField +
                      "s = \"}\";\r\n}\r\nint x;\r\n}\r\n"},
        // Three-token parameters: the list runs on past its ")" to the next ")" in the place of
        // a parameter's type.
        TPassCase{"final parameter", "class A {\r\nvoid f(final int a) {\r\ng(x);\r\n}\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({"int", ")", "g", "x"}, false) +
                      "void f(final int a) {\r\ng(x);\r\n}\r\n}\r\n"},
        // "{" is the type token, and the body search runs on to a later "{".
        TPassCase{"static initialiser", "class A {\r\nstatic {\r\nx = 1;\r\n}\r\nint y;\r\n}\r\n",
                  Header() + "class A {\r\n" + Method({}, true) +
                      "static {\r\nx = 1;\r\n}\r\nint y;\r\n}\r\n"},
        // Read as a method; the members passed over by the body search get nothing.
        TPassCase{"inner class", kInner,
                  Header() + "class A {\r\n" + Method({}, true) +
                      kInner.substr(std::string("class A {\r\n").size())},
        // After "}" the pairs are out of step: the last "/" of the comment takes B's "class".
        TPassCase{"comment out of step after a class", kOutOfStep, Header() + kOutOfStep},
        TPassCase{"class word in a comment after a class",
                  "class A {\r\n}\r\n// see class docs\r\nclass B {\r\n}\r\n",
                  Header() + "class A {\r\n}\r\n" + Header() +
                      "// see class docs\r\nclass B {\r\n}\r\n"},
        // Unterminated constructs end the whole pass; earlier blocks stay.
        TPassCase{"unterminated comment", "class A {\r\n}\r\nx /* open\r\nclass B {\r\n",
                  Header() + "class A {\r\n}\r\nx /* open\r\nclass B {\r\n"},
        TPassCase{"package without semicolon", "package demo\r\nclass A {\r\n}\r\n",
                  "package demo\r\nclass A {\r\n}\r\n"},
        TPassCase{"class without brace", "class A\r\n", Header() + "class A\r\n"},
        TPassCase{"body without closing brace", "class A {\r\nint x;\r\n",
                  Header() + "class A {\r\n" + kField + "int x;\r\n"},
        TPassCase{"parameter list without close", "class A {\r\nint y;\r\nvoid f(int a {\r\n",
                  Header() + "class A {\r\n" + kField + "int y;\r\nvoid f(int a {\r\n"},
        TPassCase{"throws list without brace", "class A {\r\nstatic { f() throws E\r\n",
                  Header() + "class A {\r\nstatic { f() throws E\r\n"},
        // The name and the token after it may hit the end: the comment still goes in.
        TPassCase{"head ends at the text's end", "class A {\r\nstatic {",
                  Header() + "class A {\r\n" + Method({}, true) + "static {\r\n"}),
    test::TCaseName());

TEST(CommentInserter, SecondPassDocumentsEveryMemberAgain) {
    const std::string input = "class A {\r\nint x;\r\nvoid f(int a) {\r\n}\r\n}\r\n";
    const std::string once = Pass(input);
    ASSERT_EQ(once, Header() + "class A {\r\n" + kField + "int x;\r\n" + Method({"a"}, false) +
                        "void f(int a) {\r\n}\r\n}\r\n");
    // Each member now starts with the "/" of its comment, which becomes the method's type;
    // the field's new comment goes below the empty line of its first one.
    EXPECT_EQ(Pass(once), Header() + Header() + "class A {\r\n\r\n" + kField + kField.substr(2) +
                              "int x;\r\n" + Method({}, true) + Method({"a"}, false) +
                              "void f(int a) {\r\n}\r\n}\r\n");
}

TEST(CommentInserter, AuthorAndVersionGoInVerbatimOnOneLine) {
    EXPECT_EQ(Pass("class A {\r\n}\r\n", "", ""), Header("", "") + "class A {\r\n}\r\n");
    EXPECT_EQ(Pass("class A {\r\n}\r\n", " Ann\r\nB\rC\nD ", "1\r\n"),
              Header(" Ann B C D ", "1 ") + "class A {\r\n}\r\n");
}

using test::RandomText;

// The output is in joined form, and every line of the input is still there, in order, as a
// whole line.
::testing::AssertionResult KeepsEveryLine(const std::string& input, const std::string& output) {
    TStringList original;
    original.SetText(input);
    TStringList split;
    split.SetText(output);
    if (split.Text() != output) {
        return ::testing::AssertionFailure() << "not in joined form";
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < split.Count() && next < original.Count(); ++i) {
        if (split.Strings(i) == original.Strings(next)) {
            ++next;
        }
    }
    if (next != original.Count()) {
        return ::testing::AssertionFailure() << "lost a line of\n" << input;
    }
    return ::testing::AssertionSuccess();
}

TEST(CommentInserter, OnlyEverInsertsWholeLines) {
    const std::vector<std::string> vocabulary = {
        "class", "A",  "{",     "}",       ";",      "(",     ")",      ",",      "/",
        "*",     "/*", "*/",    "//",      "int",    "void",  "public", "static", "throws",
        "E",     "x",  "\"s\"", "package", "import", "final", "@Note",  "\xE9"};
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::mt19937 random(seed);
        const std::string input = RandomText(random, vocabulary);
        ASSERT_TRUE(KeepsEveryLine(input, Pass(input, "Au", "Ve"))) << "seed " << seed;
    }
}

// ---- Careful mode ----

// Admits what the wrapped filter admits (everything, without one) and records where.
class TRecordingFilter : public TInsertionFilter {
public:
    explicit TRecordingFilter(TInsertionFilter* inner = nullptr) : inner_(inner) {}
    void BeginText(std::string_view text) override {
        admitted.clear();
        if (inner_ != nullptr) {
            inner_->BeginText(text);
        }
    }
    bool Admit(std::size_t offset) override {
        const bool admit = inner_ == nullptr || inner_->Admit(offset);
        if (admit) {
            admitted.push_back(offset);
        }
        return admit;
    }
    std::vector<std::size_t> admitted;

private:
    TInsertionFilter* inner_;
};

TEST(CarefulPass, WorkedExampleComesOutUnchangedAndASecondRunAddsNothing) {
    TCarefulMode careful;
    const std::string once = Pass(test::Fixture("Counter.java"), "Dev Team", "1.2", &careful);
    EXPECT_EQ(once, test::Fixture("Counter.expected.java"));
    EXPECT_EQ(careful.LeftOut(), (TLeftOutCounts{0, 0}));
    // The class header and the four member comments are each found again, and kept as they are.
    EXPECT_EQ(Pass(once, "Dev Team", "1.2", &careful), once);
    EXPECT_EQ(careful.LeftOut(), (TLeftOutCounts{0, 5}));
}

struct TCarefulCase {
    const char* what;
    std::string input;
    std::string expected;
    TLeftOutCounts leftOut;
};

void PrintTo(const TCarefulCase& c, std::ostream* out) {
    *out << c.what;
}

class Careful : public ::testing::TestWithParam<TCarefulCase> {};

TEST_P(Careful, LeavesOutExactlyThese) {
    TCarefulMode careful;
    EXPECT_EQ(Pass(GetParam().input, "Dev", "1", &careful), GetParam().expected);
    EXPECT_EQ(careful.LeftOut(), GetParam().leftOut);
}

const std::string kDocumented =
    "/** A. */\r\n@Deprecated\r\npublic class A {\r\n/** X. */\r\n@SuppressWarnings(\"x\")\r\n"
    "int x;\r\n@Override\r\n/** S. */\r\npublic String toString() {\r\nreturn \"\";\r\n}\r\n}\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Careful,
    ::testing::Values(
        // The ";" inside the comment ends the first field early; the next two members begin on
        // the comment's last line, where a comment would end it too soon.
        TCarefulCase{"inside a block comment",
                     "class A {\r\n/* int x;\r\nint y; */\r\nint z;\r\n}\r\n",
                     Header() + "class A {\r\n" + kField +
                         "/* int x;\r\nint y; */\r\nint z;\r\n}\r\n",
                     {2, 0}},
        TCarefulCase{"inside a text block",
                     "class A {\r\nString s = \"\"\"\r\n  a;\r\n  \"\"\";\r\nint z;\r\n}\r\n",
                     Header() + "class A {\r\n" + kField +
                         "String s = \"\"\"\r\n  a;\r\n  \"\"\";\r\n" + kField + "int z;\r\n}\r\n",
                     {1, 0}},
        // The class after its doc comment and an annotation, a field after its doc comment,
        // and a method whose doc comment follows its annotation.
        TCarefulCase{"doc comments before and after annotations", kDocumented, kDocumented, {0, 3}},
        TCarefulCase{"class header and member on one line",
                     "class A{int x;}\r\n",
                     Header() + "class A{int x;}\r\n",
                     {0, 1}},
        TCarefulCase{"unterminated comment",
                     "class A {\r\n/* open\r\nint y;\r\nint z;\r\n",
                     Header() + "class A {\r\n" + kField + "/* open\r\nint y;\r\nint z;\r\n",
                     {1, 0}},
        TCarefulCase{"unterminated text block",
                     "class A {\r\nString s = \"\"\"\r\nint y;\r\nint z;\r\n",
                     Header() + "class A {\r\n" + kField +
                         "String s = \"\"\"\r\nint y;\r\nint z;\r\n",
                     {1, 0}}),
    test::TCaseName());

// Whether each line start of the text lies inside a block comment, text block or literal, by a
// byte-at-a-time reading of the lexical rules (strings and line comments end at the line end).
std::vector<bool> LineStartsInside(const std::string& t) {
    enum { Code, Line, Block, TextBlock, Quoted } state = Code;
    char quote = '\0';
    std::vector<bool> inside(t.size() + 1, false);
    const auto at = [&](std::size_t i, std::string_view s) {
        return t.compare(i, s.size(), s) == 0;
    };
    for (std::size_t i = 0; i < t.size();) {
        const char c = t[i];
        const bool lineEnd = c == '\r' || c == '\n';
        std::size_t step = 1;
        if (state == Code) {
            if (at(i, "/*")) {
                state = Block;
                step = 2;
            } else if (at(i, "//")) {
                state = Line;
            } else if (at(i, "\"\"\"")) {
                state = TextBlock;
                step = 3;
            } else if (c == '"' || c == '\'') {
                state = Quoted;
                quote = c;
            }
        } else if (state == Line) {
            state = lineEnd ? Code : Line;
        } else if (state == Block) {
            if (at(i, "*/")) {
                state = Code;
                step = 2;
            }
        } else if (state == TextBlock) {
            if (c == '\\') {
                step = 2;
            } else if (at(i, "\"\"\"")) {
                state = Code;
                step = 3;
            }
        } else if (lineEnd || c == quote) {
            state = Code;
        } else if (c == '\\' && i + 1 < t.size() && t[i + 1] != '\r' && t[i + 1] != '\n') {
            step = 2;
        }
        i = std::min(i + step, t.size());
        if (t[i - 1] == '\n') {
            inside[i] = state == Block || state == TextBlock || state == Quoted;
        }
    }
    return inside;
}

TEST(CarefulPass, KeepsLinesStaysOutOfCommentsAndLiteralsAndElseMatchesTheDefault) {
    std::vector<std::string> plainTokens = {
        "class", "A", "{",     "}",      ";",      "(",      ")",    ",",      "int",    "void",
        "x",     "E", "final", "public", "static", "throws", "\xE9", "import", "package"};
    // Whole declarations and closing braces, four times each, so that classes with members
    // come up often.
    for (int i = 0; i < 4; ++i) {
        for (const char* declaration : {"class A {", "int x;", "public static E g() {",
                                        "void f(int a, E b) throws E {", "}", "}"}) {
            plainTokens.push_back(declaration);
        }
    }
    const std::vector<std::string> otherTokens = {
        "/",     "*",     "/*",         "/**",          "*/",       "/**/",      "//",
        "\"",    "'",     "\\",         "\"\"\"",       "\"s;\"",   "'{'",       "@A",
        "@b.C(", "@D(1)", "/** Doc */", "/* a; b { */", "\"\\\"\"", "@E(\")\")", "int y; int z;"};
    std::vector<std::string> everyToken = plainTokens;
    everyToken.insert(everyToken.end(), otherTokens.begin(), otherTokens.end());
    // Plain text: no "/", quote or "@", and one token or declaration per line.
    const std::vector<std::string> lineBreaks = {"\r\n", "\n", "\r\n    "};

    int compared = 0;
    TLeftOutCounts leftOut;
    for (unsigned seed = 1; seed <= 600; ++seed) {
        std::mt19937 random(seed);
        const bool plain = seed % 2 == 1;
        const std::string input =
            plain ? RandomText(random, plainTokens, lineBreaks) : RandomText(random, everyToken);
        TCarefulMode careful;
        TRecordingFilter carefulFilter(&careful);
        const std::string output = Pass(input, "Au", "Ve", &carefulFilter);
        ASSERT_TRUE(KeepsEveryLine(input, output)) << "seed " << seed;
        leftOut += careful.LeftOut();

        TStringList loaded;
        loaded.SetText(input);
        const std::vector<bool> inside = LineStartsInside(loaded.Text());
        for (const std::size_t offset : carefulFilter.admitted) {
            ASSERT_TRUE(offset == 0 || loaded.Text()[offset - 1] == '\n') << "seed " << seed;
            ASSERT_FALSE(inside[offset]) << "seed " << seed << ", offset " << offset << " of\n"
                                         << loaded.Text();
        }

        // A filter that admits everything changes nothing.
        TRecordingFilter everything;
        const std::string byDefault = Pass(input, "Au", "Ve", &everything);
        ASSERT_EQ(byDefault, Pass(input, "Au", "Ve")) << "seed " << seed;
        // Where the default pass puts no two comments at one line start, careful mode has
        // nothing to leave out in plain text.
        const auto& at = everything.admitted;
        if (plain && std::adjacent_find(at.begin(), at.end()) == at.end()) {
            ASSERT_EQ(output, byDefault) << "seed " << seed;
            compared += at.size() >= 3 ? 1 : 0;
        }
    }
    // The inputs gave careful mode work of both kinds, and the last property was checked on a fair
    // share of inputs with several comments each.
    EXPECT_GT(leftOut.insideCommentsOrStrings, 100u);
    EXPECT_GT(leftOut.alreadyDocumented, 100u);
    EXPECT_GT(compared, 150);
}

} // namespace
} // namespace quillmark
