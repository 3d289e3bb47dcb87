#include "core/edit/UnifiedDiff.h"

#include "support/CaseName.h"
#include "support/RandomText.h"
#include "support/Rewrites.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

TEST(QuoteDiffPath, QuotesAsGitDoes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/src/A.java", "a/src/A.java"},
        {"a/with space.java", "a/with space.java"},
        {"a/t\tb.java", "\"a/t\\tb.java\""},
        {"a/n\nl", "\"a/n\\nl\""},
        {"a/q\"b", "\"a/q\\\"b\""},
        {"a/b\\s", "\"a/b\\\\s\""},
        {"a/\xC3\xA9.java", "\"a/\\303\\251.java\""},
        {"a/\x01\x7F", "\"a/\\001\\177\""},
    };
    for (const auto& [path, quoted] : cases) {
        EXPECT_EQ(QuoteDiffPath(path), quoted) << path;
    }
}

std::string Diff(const std::string& input, TLineEndMode mode, const std::string& rel = "A.java") {
    TFileRewriter rewriter("Dev", "1", TCommentMode::Default, mode);
    return rewriter.Diff(rel, input, rewriter.Rewrite(std::string(input)));
}

const std::string kHeaderLf = "+/**\n+ * \n+ * \n+ * @author Dev\n+ * @version 1\n+ */\n";

struct TDiffCase {
    const char* what;
    std::string input;
    TLineEndMode mode;
    std::string expected;
};

void PrintTo(const TDiffCase& c, std::ostream* out) {
    *out << c.what;
}

class Diffs : public ::testing::TestWithParam<TDiffCase> {};

TEST_P(Diffs, AreExactlyThese) {
    EXPECT_EQ(Diff(GetParam().input, GetParam().mode), GetParam().expected);
}

// Two classes far enough apart to give two hunks.
const std::string kTwoClasses = "class A {\n}\nx\nx\nx\nx\nx\nx\nx\nx\nclass B {\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Diffs,
    ::testing::Values(
        TDiffCase{"nothing changes", "interface I {\r\n}\r\n", TLineEndMode::CrLf, ""},
        TDiffCase{"nothing changes in kept line ends", "interface I {\n}", TLineEndMode::Keep, ""},
        TDiffCase{"kept LF ends: additions only", kTwoClasses, TLineEndMode::Keep,
                  "--- a/A.java\n+++ b/A.java\n@@ -1,3 +1,9 @@\n" + kHeaderLf +
                      " class A {\n }\n x\n@@ -8,5 +14,11 @@\n x\n x\n x\n" + kHeaderLf +
                      " class B {\n }\n"},
        // Every line's end changes, so every line is removed and added again.
        TDiffCase{"LF ends made CR LF", "class A {\n}", TLineEndMode::CrLf,
                  "--- a/A.java\n+++ b/A.java\n@@ -1,2 +1,8 @@\n-class A {\n-}\n"
                  "\\ No newline at end of file\n+/**\r\n+ * \r\n+ * \r\n+ * @author Dev\r\n"
                  "+ * @version 1\r\n+ */\r\n+class A {\r\n+}\r\n"},
        TDiffCase{"kept last line without LF", "class A {}", TLineEndMode::Keep,
                  "--- a/A.java\n+++ b/A.java\n@@ -1 +1,7 @@\n" + kHeaderLf +
                      " class A {}\n\\ No newline at end of file\n"},
        // A lone CR stays inside the line that an LF ends.
        TDiffCase{"kept lone CR inside a line", "class A {\nint y;\rint x;\n}\n",
                  TLineEndMode::Keep,
                  "--- a/A.java\n+++ b/A.java\n@@ -1,3 +1,13 @@\n" + kHeaderLf +
                      " class A {\n-int y;\rint x;\n+\r    /**\r     * \r     */\rint y;\r\r\n"
                      "+    /**\n+     * \n+     */\n+int x;\n }\n"}),
    test::TCaseName());

TEST(UnifiedDiff, QuotesTheHeadersNames) {
    const std::string diff = Diff("class A {}\n", TLineEndMode::Keep, "d\xC3\xA9/t\tb.java");
    EXPECT_EQ(diff.substr(0, diff.find("@@")),
              "--- \"a/d\\303\\251/t\\tb.java\"\n+++ \"b/d\\303\\251/t\\tb.java\"\n");
    // A space in the name, quoted or not, is followed by a tab at the line's end, as git writes
    // it, so that patch takes the whole name.
    const std::string spaced = Diff("class A {}\n", TLineEndMode::Keep, "sub dir/C.java");
    EXPECT_EQ(spaced.substr(0, spaced.find("@@")),
              "--- a/sub dir/C.java\t\n+++ b/sub dir/C.java\t\n");
    const std::string both = Diff("class A {}\n", TLineEndMode::Keep, "\xC3\xA9 x.java");
    EXPECT_EQ(both.substr(0, both.find("@@")),
              "--- \"a/\\303\\251 x.java\"\t\n+++ \"b/\\303\\251 x.java\"\t\n");
}

} // namespace
} // namespace quillmark
