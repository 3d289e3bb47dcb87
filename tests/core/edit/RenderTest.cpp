#include "core/edit/Render.h"

#include "core/careful/CarefulMode.h"
#include "core/coarse/CommentPass.h"
#include "core/edit/EditPlan.h"
#include "support/CaseName.h"
#include "support/RandomText.h"
#include "support/Rewrites.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

// The blocks of the pass with the given line end.
std::string Header(const std::string& end) {
    return "/**" + end + " * " + end + " * " + end + " * @author Dev" + end + " * @version 1" +
           end + " */" + end;
}
std::string Field(const std::string& end) {
    return end + "    /**" + end + "     * " + end + "     */" + end;
}

TRewrite Kept(const std::string& input, TCommentMode mode = TCommentMode::Default) {
    return test::Rewritten(input, mode, TLineEndMode::Keep);
}

struct TKeepCase {
    const char* what;
    std::string input;
    std::string expected;
};

void PrintTo(const TKeepCase& c, std::ostream* out) {
    *out << c.what;
}

class KeepLineEnds : public ::testing::TestWithParam<TKeepCase> {};

TEST_P(KeepLineEnds, InsertsWholeLinesAndChangesNoOtherByte) {
    const TRewrite rewrite = Kept(GetParam().input);
    EXPECT_EQ(rewrite.output, GetParam().expected);
    EXPECT_EQ(rewrite.changed, GetParam().input != GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepLineEnds,
    ::testing::Values(
        TKeepCase{"empty", "", ""},
        TKeepCase{"nothing to comment", "interface I {\nvoid f();\n}",
                  "interface I {\nvoid f();\n}"},
        TKeepCase{"LF", "class A {\nint x;\n}\n",
                  Header("\n") + "class A {\n" + Field("\n") + "int x;\n}\n"},
        TKeepCase{"CR LF", "class A {\r\nint x;\r\n}\r\n",
                  Header("\r\n") + "class A {\r\n" + Field("\r\n") + "int x;\r\n}\r\n"},
        TKeepCase{"lone CR", "class A {\rint x;\r}\r",
                  Header("\r") + "class A {\r" + Field("\r") + "int x;\r}\r"},
        TKeepCase{"no line end at all", "class A {int x;}",
                  Header("\n") + Field("\n") + "class A {int x;}"},
        TKeepCase{"last line without its end", "class A {\r\nint x;}",
                  Header("\r\n") + "class A {\r\n" + Field("\r\n") + "int x;}"},
        // Lines put in end as the line they go before does, whatever the others do.
        TKeepCase{"mixed", "class A {\r\nint x;\nint y;\r}\n\r",
                  Header("\r\n") + "class A {\r\n" + Field("\n") + "int x;\n" + Field("\r") +
                      "int y;\r}\n\r"},
        TKeepCase{"a first line ended by a lone CR, the rest by CR LF",
                  "/* Generated */\r\r\nclass A {\r\nint x;\r\n}\r\n",
                  "/* Generated */\r\r\n" + Header("\r\n") + "class A {\r\n" + Field("\r\n") +
                      "int x;\r\n}\r\n"},
        // An LF right after a lone CR would make the two one line end.
        TKeepCase{"field after a lone CR in an LF file", "class A {\nint y;\rint x;\n}\n",
                  Header("\n") + "class A {\n" + Field("\r") + "int y;\r" +
                      "\r\n    /**\n     * \n     */\n" + "int x;\n}\n"}),
    test::TCaseName());

// Every line end made CR LF, and CR LF added after a last line without one.
std::string AllCrLf(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            result += "\r\n";
            i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 1 : 0;
        } else {
            result += text[i];
        }
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        result += "\r\n";
    }
    return result;
}

const std::vector<std::string> kJavaLike = {"class A {",
                                            "int x;",
                                            "void f(int a, E b) throws E {",
                                            "public static E g() {",
                                            "}",
                                            "}",
                                            "class",
                                            "{",
                                            "}",
                                            ";",
                                            "(",
                                            ")",
                                            ",",
                                            "public",
                                            "x",
                                            "/**",
                                            "*/",
                                            "/* a; */",
                                            "//",
                                            "\"s;\"",
                                            "@A",
                                            "\xE9"};

TEST(KeepLineEnds, IsTheInputWithTheDefaultPassesLinesInserted) {
    for (unsigned seed = 1; seed <= 500; ++seed) {
        std::mt19937 random(seed);
        const std::string input = test::RandomText(random, kJavaLike);
        const TCommentMode mode = test::CarefulIf(seed % 2 == 0);
        const TRewrite kept = Kept(input, mode);
        const TRewrite byDefault = test::Rewritten(input, mode, TLineEndMode::CrLf);
        ASSERT_EQ(kept.plan, byDefault.plan) << "seed " << seed;

        // Every edit only inserts; taking the inserted bytes out again gives the input.
        const std::vector<TByteEdit> edits = InputEdits(input, kept.plan, TLineEndMode::Keep);
        std::string removed = kept.output;
        std::size_t shift = 0;
        for (const TByteEdit& edit : edits) {
            ASSERT_EQ(edit.start, edit.end) << "seed " << seed;
            ASSERT_TRUE(edit.start == 0 || input[edit.start - 1] == '\n' ||
                        input[edit.start - 1] == '\r')
                << "seed " << seed;
            ASSERT_EQ(kept.output.compare(edit.start + shift, edit.text.size(), edit.text), 0);
            shift += edit.text.size();
        }
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            shift -= edit->text.size();
            removed.erase(edit->start + shift, edit->text.size());
        }
        ASSERT_EQ(removed, input) << "seed " << seed;

        ASSERT_EQ(AllCrLf(kept.output), byDefault.output) << "seed " << seed << "\n" << input;
        TStringList document;
        document.SetText(input);
        TCarefulMode careful;
        InsertDocComments(document, "Dev", "1", seed % 2 == 0 ? &careful : nullptr);
        ASSERT_EQ(byDefault.output, document.Text()) << "seed " << seed;
        ASSERT_EQ(ApplyEdits(input, InputEdits(input, byDefault.plan, TLineEndMode::CrLf)),
                  byDefault.output)
            << "seed " << seed;
        ASSERT_EQ(kept.changed, !kept.plan.Empty());
    }
}

TEST(EditPlan, LinesWrittenInPlaceMakeTheEditsOfLinesHandedIn) {
    struct TEdit {
        std::size_t start;
        std::size_t end;
        std::string_view lines;
    };
    // Insertions, an empty one and replacements, one of them by nothing.
    const std::vector<TEdit> edits = {{0, 0, "/**\r\n */\r\n"},
                                      {0, 0, ""},
                                      {5, 12, " * @param x\r\n"},
                                      {12, 20, ""},
                                      {20, 20, "a\r\nb\r\n"}};
    TEditPlan handedIn;
    TEditPlan inPlace;
    for (const TEdit& edit : edits) {
        handedIn.Replace(edit.start, edit.end, edit.lines);
        inPlace.LinesToAppend() += edit.lines;
        edit.start == edit.end ? inPlace.InsertAppended(edit.start)
                               : inPlace.ReplaceByAppended(edit.start, edit.end);
    }
    EXPECT_EQ(inPlace, handedIn);
}

} // namespace
} // namespace quillmark
