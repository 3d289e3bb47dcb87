#include "core/coarse/TokenScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

using namespace std::string_literals;

std::vector<std::string> TokensOf(const std::string& text) {
    std::vector<std::string> tokens;
    std::size_t position = 1;
    std::string token;
    for (;;) {
        NextToken(text, position, token);
        if (token.empty()) {
            EXPECT_EQ(position, text.size() + 1);
            return tokens;
        }
        tokens.push_back(token);
    }
}

struct TScanCase {
    std::string text;
    std::vector<std::string> tokens;
};

void PrintTo(const TScanCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class Scanner : public ::testing::TestWithParam<TScanCase> {};

TEST_P(Scanner, CutsTheTextIntoTokens) {
    EXPECT_EQ(TokensOf(GetParam().text), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scanner,
    ::testing::Values(TScanCase{"public class Stack extends Object {",
                                {"public", "class", "Stack", "extends", "Object", "{"}},
                      TScanCase{"\tpublic\tint", {"public", "int"}},
                      TScanCase{"String[] args)", {"String[]", "args", ")"}},
                      TScanCase{"x=a+b;", {"x=a+b", ";"}},
                      TScanCase{"import java.io.*;", {"import", "java.io.", "*", ";"}},
                      TScanCase{"/**/", {"/", "*", "*", "/"}},
                      TScanCase{"* /\r\n/", {"*", "/", "/"}},
                      TScanCase{"class{count;", {"class", "{", "count", ";"}},
                      TScanCase{"\"a, b\"", {"\"a", ",", "b\""}},
                      TScanCase{"Gr\xFC\xDF"
                                "e x",
                                {"Gr\xFC\xDF"
                                 "e",
                                 "x"}},
                      TScanCase{"a\fb", {"a\fb"}}, TScanCase{"a\0b c"s, {"a\0b"s, "c"}},
                      TScanCase{" \t\r\n ", {}}, TScanCase{"", {}}));

TEST(Scanner, EmptyTokenRepeatsAtTheEnd) {
    const std::string text = "x ";
    std::size_t position = 2;
    std::string token = "stale";
    for (int i = 0; i < 3; ++i) {
        NextToken(text, position, token);
        EXPECT_EQ(token, "");
        EXPECT_EQ(position, 3u);
    }
}

TEST(LineStart, GivesTheStartOfTheTokensLine) {
    const std::string text = "class A {\r\nint x;\r\n";
    // "int" occupies 12 to 14.
    EXPECT_EQ(LineStart(text, 15), 12u);
    for (std::size_t after : {6u, 8u, 10u}) {
        EXPECT_EQ(LineStart(text, after), 1u);
    }
    EXPECT_EQ(LineStart(text, 1), 1u);

    const std::string head = "public\r\nvoid f() {\r\n";
    EXPECT_EQ(LineStart(head, 7), 1u); // just after "public", on its CR
    EXPECT_EQ(LineStart("a\rb", 4), 3u);
    EXPECT_EQ(LineStart("a\nb", 4), 3u);
}

} // namespace
} // namespace quillmark
