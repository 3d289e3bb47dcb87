#include "core/edit/UnifiedDiff.h"

#include "support/CaseName.h"
#include "support/Process.h"
#include "support/RandomText.h"
#include "support/Rewrites.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
                  "--- a/A.java\n+++ b/A.java\n@@ -1,3 +1,17 @@\n" + kHeaderLf +
                      " class A {\n-int y;\rint x;\n+\n+    /**\n+     * \n+     */\n"
                      "+int y;\r\r\n+    /**\n+     * \n+     */\n+int x;\n }\n"}),
    test::TCaseName());

TEST(UnifiedDiff, QuotesTheHeadersNames) {
    const std::string diff = Diff("class A {}\n", TLineEndMode::Keep, "d\xC3\xA9/t\tb.java");
    EXPECT_EQ(diff.substr(0, diff.find("@@")),
              "--- \"a/d\\303\\251/t\\tb.java\"\n+++ \"b/d\\303\\251/t\\tb.java\"\n");
}

// The full name of a program found on PATH, or empty.
std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path == nullptr ? "" : path;
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t colon = folders.find(':', from);
        colon = colon == std::string::npos ? folders.size() : colon;
        const std::string candidate = folders.substr(from, colon - from) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        from = colon + 1;
    }
    return {};
}

struct TTool {
    const char* name;
    // The arguments that apply a diff read from standard input inside folder.
    std::vector<std::string> (*arguments)(const std::string& folder);
};

const TTool kTools[] = {
    {"patch",
     [](const std::string& folder) {
         return std::vector<std::string>{"-s", "-p1", "-d", folder};
     }},
    {"git",
     [](const std::string& folder) {
         return std::vector<std::string>{"-C", folder, "apply", "--whitespace=nowarn"};
     }},
};

class DiffApplies : public ::testing::TestWithParam<TTool> {};

// Applies the diff of each input's rewrite to a copy, in both forms and with careful mode too,
// and compares the copy with the rewrite byte for byte.
TEST_P(DiffApplies, ToACopyGivesTheRewrite) {
    const std::string program = OnPath(GetParam().name);
    if (program.empty()) {
        GTEST_SKIP() << GetParam().name
                     << " is not installed, so its reading of the diff goes untested";
    }
    const std::vector<std::string> vocabulary = {
        "class A {", "int x;", "void f(int a) throws E {", "}", "}", "{", ";", "x", "/**",
        "*/",        "\xE9"};
    std::vector<std::string> inputs = {test::Fixture("Counter.java")};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        inputs.push_back(test::RandomText(random, vocabulary));
    }
    const std::string rel = "src/we ird\xC3\xA9.java";
    int applied = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        for (const TLineEndMode mode : {TLineEndMode::CrLf, TLineEndMode::Keep}) {
            TFileRewriter rewriter("Dev", "1", test::CarefulIf(i % 2 == 0), mode);
            const TRewrite rewrite = rewriter.Rewrite(inputs[i]);
            const std::string diff = rewriter.Diff(rel, inputs[i], rewrite);
            ASSERT_EQ(diff.empty(), !rewrite.changed) << "input " << i;
            if (diff.empty()) {
                continue;
            }
            test::TTempDir folder;
            std::filesystem::create_directory(folder / "src");
            test::WriteFile(folder / rel, inputs[i]);
            const test::TProcessResult result =
                test::RunProgram(program, GetParam().arguments(folder.Path()), diff);
            ASSERT_EQ(result.exitCode, 0)
                << "input " << i << ": " << result.out << result.err << diff;
            ASSERT_EQ(test::ReadFile(folder / rel), rewrite.output) << "input " << i << "\n"
                                                                    << diff;
            ++applied;
        }
    }
    EXPECT_GT(applied, 40);
}

INSTANTIATE_TEST_SUITE_P(Tools, DiffApplies, ::testing::ValuesIn(kTools),
                         [](const ::testing::TestParamInfo<TTool>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace quillmark
