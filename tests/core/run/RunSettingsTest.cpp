#include "core/run/RunSettings.h"
#include "core/run/RunWords.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmark {
namespace {

// What would end the class comment early, also when spelled with unicode escapes, which Java
// reads before it finds the comment's end.
TEST(RunSettings, EndsACommentAlsoThroughUnicodeEscapes) {
    for (const char* text : {"a*/b", R"(\u002a/)", R"(*\u002f)", R"(\u002a\u002f)",
                             R"(x\uuuu002A\uu002F)", R"(\\\u002a/)"}) {
        EXPECT_TRUE(EndsAComment(text)) << text;
    }
    for (const char* text : {"", "Ann", "* /", R"(\\u002a/)", R"(\u002a)", R"(\u00e9/)"}) {
        EXPECT_FALSE(EndsAComment(text)) << text;
    }
}

bool TextsFit(TCommentMode mode, std::string author, std::string version) {
    TRunSettings settings{
        .root = "", .mask = "*.java", .author = std::move(author), .version = std::move(version)};
    settings.mode = mode;
    return CheckRunSettings(settings).textsFitMode;
}

// Only careful and precise mode refuse such a text.
TEST(RunSettings, CarefulAndPreciseModeRefuseATextThatEndsAComment) {
    for (const TCommentMode mode :
         {TCommentMode::Default, TCommentMode::Careful, TCommentMode::Precise}) {
        const bool refused = mode != TCommentMode::Default;
        EXPECT_EQ(TextsFit(mode, R"(A \u002a/)", "1"), !refused);
        EXPECT_EQ(TextsFit(mode, "A", R"(\u002a\u002f)"), !refused);
        EXPECT_TRUE(TextsFit(mode, "A", R"(\u00e9)"));
    }
}

// The words of --mode, --line-ends and --level set what they name and leave the rest; a word
// that is none of its option's, or a level outside precise mode, is refused in the words both
// command lines print.
TEST(PassWords, SetWhatTheyNameOrSayWhyNot) {
    struct TCase {
        TPassWords words;
        std::string refusal;
        TCommentMode mode;
        TLineEndMode lineEnds;
        java::TAccessLevel level;
    };
    using enum TCommentMode;
    const TLineEndMode keep = TLineEndMode::Keep;
    const TLineEndMode crlf = TLineEndMode::CrLf;
    const java::TAccessLevel pub = java::TAccessLevel::Public;
    const java::TAccessLevel priv = java::TAccessLevel::Private;
    const std::vector<TCase> cases = {
        {{}, "", Precise, keep, priv},
        {{"classic", "crlf", {}}, "", Default, crlf, priv},
        {{"careful", {}, {}}, "", Careful, keep, priv},
        {{{}, {}, "public"}, "", Precise, keep, pub},
        {{"precise", "keep", "package"}, "", Precise, keep, java::TAccessLevel::Package},
        {{"Classic", {}, {}},
         "--mode: Classic not in {precise,careful,classic}",
         Precise,
         keep,
         priv},
        {{{}, "lf", {}}, "--line-ends: lf not in {keep,crlf}", Precise, keep, priv},
        {{{}, {}, ""}, "--level:  not in {public,protected,package,private}", Precise, keep, priv},
        {{"careful", {}, "public"}, "--level requires precise mode", Careful, keep, priv},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.words.mode.value_or("-") + " " + c.words.lineEnds.value_or("-") + " " +
                     c.words.level.value_or("-"));
        TRunSettings settings{.mode = Precise, .level = priv, .lineEnds = keep};
        EXPECT_EQ(ApplyPassWords(c.words, settings), c.refusal);
        if (c.refusal.empty() || c.refusal.starts_with("--level requires")) {
            EXPECT_EQ(settings.mode, c.mode);
        }
        if (c.refusal.empty()) {
            EXPECT_EQ(settings.lineEnds, c.lineEnds);
            EXPECT_EQ(settings.level, c.level);
        }
    }
}

} // namespace
} // namespace quillmark
