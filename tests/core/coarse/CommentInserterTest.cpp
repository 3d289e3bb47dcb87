#include "core/coarse/CommentPass.h"

#include "support/CoarsePass.h"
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

using test::Header;
using test::kField;
using test::Method;
using test::Pass;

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

using test::KeepsEveryLine;
using test::RandomText;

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

} // namespace
} // namespace quillmark
