#include "core/careful/CarefulMode.h"

#include "support/CaseName.h"
#include "support/CoarsePass.h"
#include "support/RandomText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::Header;
using test::KeepsEveryLine;
using test::kField;
using test::Method;
using test::Pass;
using test::RandomText;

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
