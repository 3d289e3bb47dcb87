// Precise mode over real sources broken at random: random bytes, truncations and bracket soup.
// Whatever the reader makes of them, a file it cannot read is left as it is, and a file it
// reads only gains whole comment lines, none of them put where a line starts inside a comment
// or a literal.
#include "core/careful/LexedText.h"
#include "core/edit/Render.h"
#include "core/run/Rewrite.h"
#include "core/text/TStringList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

// What breaks Java most: brackets, quotes, comment and text block marks, escapes, line ends
// of every kind. Unicode escapes that close a comment or literal are left out: the lexed view
// the insertions are checked against reads no escapes, where the reader rightly does.
const std::vector<std::string> kSoup = {
    "{",   "}",  "(",   ")",  "[", "]", "<",       ">",  "\"", "'",    "\"\"\"", "/*", "*/",
    "/**", "//", "///", "\\", "@", ";", "\\u000a", "\r", "\n", "\r\n", " ",      "\t", "class "};

std::string Mutated(std::mt19937& random, std::string text) {
    const auto at = [&] { return random() % (text.size() + 1); };
    const int mutations = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < mutations; ++i) {
        switch (random() % 5) {
        case 0:
            text.insert(at(), 1, static_cast<char>(random() % 256));
            break;
        case 1:
            text.resize(at());
            break;
        case 2: {
            // A stretch of lines put inside a comment, which often still reads as Java and
            // leaves declarations on lines that begin inside it.
            const std::size_t end = at();
            text.insert(end, "*/");
            text.insert(random() % (end + 1), "/*");
            break;
        }
        default:
            text.insert(at(), kSoup[random() % kSoup.size()]);
            break;
        }
    }
    return text;
}

// The offsets where the lines of input begin, by the line list's rules.
std::vector<std::size_t> LineStarts(std::string_view input) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
            ++i;
        }
        if (input[i] == '\r' || input[i] == '\n') {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// The line end of the line that starts at the line start at (CR, LF or CR LF), else of the
// nearest line before it that has one, else LF.
std::string_view LineEndFor(std::string_view input, std::size_t at) {
    const std::size_t end = input.find_first_of("\r\n", at);
    if (end != std::string_view::npos) {
        return input.substr(end, input.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    const std::size_t last = input.find_last_of("\r\n");
    if (last == std::string_view::npos) {
        return "\n";
    }
    const bool crLf = last > 0 && input.substr(last - 1, 2) == "\r\n";
    return crLf ? input.substr(last - 1, 2) : input.substr(last, 1);
}

// The input with each edit's lines put in before its line, their CR LF made that line's line
// end: what the kept form of a rewrite that only inserts whole lines must be.
std::string WithLinesInserted(std::string_view input, std::string_view joined,
                              const TEditPlan& plan) {
    const std::vector<std::size_t> inputStarts = LineStarts(input);
    std::string output;
    std::size_t copied = 0;
    for (const TLineEdit& edit : plan.Edits()) {
        // Every line of the joined text ends with CR LF.
        const auto line = static_cast<std::size_t>(std::count(
            joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(edit.start), '\n'));
        const std::size_t at = line < inputStarts.size() ? inputStarts[line] : input.size();
        output.append(input.substr(copied, at - copied));
        copied = at;
        const std::string_view lineEnd = LineEndFor(input, at);
        std::string lines(plan.LinesOf(edit));
        for (std::size_t end = lines.find("\r\n"); end != std::string::npos;
             end = lines.find("\r\n", end + lineEnd.size())) {
            lines.replace(end, 2, lineEnd);
        }
        output += lines;
    }
    output.append(input.substr(copied));
    return output;
}

// Each edit inserts whole comment lines at a line start that lies in no comment or literal.
::testing::AssertionResult InsertsOnlyAtFreeLineStarts(std::string_view joined,
                                                       const TEditPlan& plan) {
    TLexedText lexed;
    lexed.Build(joined);
    for (const TLineEdit& edit : plan.Edits()) {
        if (!edit.IsInsertion() || (edit.start > 0 && joined[edit.start - 1] != '\n')) {
            return ::testing::AssertionFailure()
                   << "not an insertion at a line start: " << edit.start;
        }
        for (const TRegion& region : lexed.Regions()) {
            if (region.start < edit.start && edit.start < region.end) {
                return ::testing::AssertionFailure() << "insertion at " << edit.start << " inside ["
                                                     << region.start << ", " << region.end << ")";
            }
        }
        const std::string_view lines = plan.LinesOf(edit);
        const std::size_t first = lines.find_first_not_of(" \t");
        if (!lines.ends_with(" */\r\n") || lines.substr(first, 5) != "/**\r\n") {
            return ::testing::AssertionFailure() << "not a comment: " << lines;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(PreciseHostileInput, LeavesTheFileOrOnlyInsertsCommentLinesOutsideCommentsAndLiterals) {
    const std::vector<std::string> sources = {test::Fixture("modern/Registry.java"),
                                              test::Fixture("modern/Shapes.java"),
                                              test::Fixture("Counter.java")};
    std::mt19937 random(7331);
    int read = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string input = Mutated(random, sources[random() % sources.size()]);
        TFileRewriter rewriter("Ann", "1", TCommentMode::Precise, TLineEndMode::Keep);
        const TRewrite rewrite = rewriter.Rewrite(input);
        if (rewrite.unreadableLine || rewrite.notText) {
            ASSERT_TRUE(rewrite.plan.Empty()) << input;
            ASSERT_FALSE(rewrite.changed) << input;
            continue;
        }
        ++read;
        // The plan's offsets are those of the joined text.
        TStringList document;
        document.SetText(input);
        const std::string& joined = document.Text();
        ASSERT_TRUE(InsertsOnlyAtFreeLineStarts(joined, rewrite.plan)) << input;
        ASSERT_EQ(rewrite.output, WithLinesInserted(input, joined, rewrite.plan)) << input;
    }
    // Enough of the broken sources are still read for the checks above to see insertions.
    EXPECT_GT(read, 500);
}

} // namespace
} // namespace quillmark
