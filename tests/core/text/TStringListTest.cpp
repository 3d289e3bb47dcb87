#include "core/text/TStringList.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

using namespace std::string_literals;

std::vector<std::string> LinesOf(const TStringList& list) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        lines.emplace_back(list.Strings(i));
    }
    return lines;
}

struct TSplitCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
    std::string joined;
};

void PrintTo(const TSplitCase& c, std::ostream* out) {
    *out << c.what;
}

class SplitJoin : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitJoin, SplitsIntoLinesAndJoinsWithCrLf) {
    const TSplitCase& c = GetParam();
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.lines);
    EXPECT_EQ(list.Text(), c.joined);
    EXPECT_EQ(list.Text().size(), c.joined.size());

    // A text in joined form splits into lines whose join is the same text.
    TStringList again;
    again.SetText(list.Text());
    EXPECT_EQ(again.Text(), c.joined);
    EXPECT_EQ(LinesOf(again), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitJoin,
    ::testing::Values(
        TSplitCase{"empty", "", {}, ""}, TSplitCase{"no line end", "abc", {"abc"}, "abc\r\n"},
        TSplitCase{"lf only", "a\nb\n", {"a", "b"}, "a\r\nb\r\n"},
        TSplitCase{"lone cr", "a\rb\r", {"a", "b"}, "a\r\nb\r\n"},
        TSplitCase{"lf cr", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        TSplitCase{"cr cr lf", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        TSplitCase{"empty last line kept", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        TSplitCase{"only crlf", "\r\n", {""}, "\r\n"}, TSplitCase{"only lf", "\n", {""}, "\r\n"},
        TSplitCase{"nul cuts nothing", "a\0b\nc\0"s, {"a\0b"s, "c\0"s}, "a\0b\r\nc\0\r\n"s},
        TSplitCase{"bom and high bytes",
                   "\xEF\xBB\xBFx\x1A\xFF\r\n",
                   {"\xEF\xBB\xBFx\x1A\xFF"},
                   "\xEF\xBB\xBFx\x1A\xFF\r\n"},
        TSplitCase{"mixed ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd\r\n"}),
    test::TCaseName());

TEST(TStringList, AddKeepsLinesUnchangedAndJoins) {
    TStringList list;
    list.Add("first");
    list.Add("");
    list.Add("with\r\nbreak");
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Strings(0), "first");
    EXPECT_EQ(list.Strings(1), "");
    EXPECT_EQ(list.Strings(2), "with\r\nbreak");
    EXPECT_EQ(list.Text(), "first\r\n\r\nwith\r\nbreak\r\n");

    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Text(), "");
}

TEST(TStringList, AddAfterSetTextAppendsBehindTheSplitLines) {
    TStringList list;
    list.SetText("a\nb");
    list.Add("c");
    EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
}

} // namespace
} // namespace quillmark
