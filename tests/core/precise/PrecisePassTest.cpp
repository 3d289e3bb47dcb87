// Precise mode over small sources: the exact skeleton each kind of declaration gets, which
// declarations each level documents, what is left alone and counted, files the reader cannot
// follow, the kept line ends, and that a second run adds nothing.
#include "core/precise/PrecisePass.h"

#include "core/run/Rewrite.h"
#include "support/CaseName.h"
#include "support/Rewrites.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using java::TAccessLevel;

// One text through precise mode, its own line ends kept; markdown: "///" runs are doc comments.
TRewrite Precise(std::string_view input, TAccessLevel level = TAccessLevel::Private,
                 std::string_view author = "Ann", std::string_view version = "1.0",
                 bool markdown = true) {
    // Builds a new rewriter on each call, so the first and second runs in WrittenOnceAndStable
    // share no state. Rewrite gets only the text here; the package-info test below also passes a
    // file name.
    TFileRewriter rewriter(author, version, TCommentMode::Precise, TLineEndMode::Keep, level,
                           markdown);
    return rewriter.Rewrite(std::string(input));
}

// The output, what was counted, and that a second run over the output changes nothing and
// finds the same declarations sharing a line.
::testing::AssertionResult WrittenOnceAndStable(std::string_view input, const std::string& output,
                                                const TPreciseCounts& counts,
                                                TAccessLevel level = TAccessLevel::Private,
                                                bool markdown = true) {
    // The first run uses the level and markdown setting that the case asks for. Author and version
    // are fixed at "Ann" and "1.0" so that they match the tags written in every expected skeleton.
    const TRewrite once = Precise(input, level, "Ann", "1.0", markdown);
    // An unreadable input fails at once and names the reported line, because its output and counts
    // would mean nothing.
    if (once.unreadableLine) {
        return ::testing::AssertionFailure() << "not read: line " << *once.unreadableLine;
    }
    // This is an exact text comparison, so indentation, the bare " *" line, tag order and line
    // ends all count. On a mismatch the whole output is printed.
    if (once.output != output) {
        return ::testing::AssertionFailure() << "output:\n" << once.output;
    }
    // The counts are compared as a whole struct, but the message shows only the added and
    // sharedLine figures.
    if (once.precise != counts) {
        return ::testing::AssertionFailure() << "counted " << once.precise.added << " added, "
                                             << once.precise.sharedLine << " sharing a line";
    }
    // The second run goes over the first run's output with identical settings.
    const TRewrite twice = Precise(once.output, level, "Ann", "1.0", markdown);
    // A stable output changes nothing and adds nothing. It still finds the same declarations
    // sharing a line, because those stay without a skeleton. For example, the enum row counts {5,
    // 1} on the first run and must count {0, 1} on the second.
    if (twice.changed || twice.precise != TPreciseCounts{0, counts.sharedLine}) {
        return ::testing::AssertionFailure() << "a second run changed it:\n" << twice.output;
    }
    return ::testing::AssertionSuccess();
}

// Each instance is one row of the Skeleton suite: a source, the exact output expected from it, and
// the counts the first run must report.
struct TPreciseCase {
    // This label is what PrintTo shows for a failing row.
    const char* what;
    std::string input;
    std::string expected;
    // The brace form fills added first, then sharedLine. So {4, 0} means four skeletons written
    // and no declaration skipped for sharing its line with code.
    TPreciseCounts counts;
    // "///" runs are doc comments, as since Java 23.
    bool markdown = true;
};

// Lets gtest print a failing parameter by its label instead of dumping the struct's bytes.
void PrintTo(const TPreciseCase& c, std::ostream* out) {
    *out << c.what;
}

// Both the Kinds and SharedLines suites instantiate this one fixture.
class Skeleton : public ::testing::TestWithParam<TPreciseCase> {};

// Every row runs at the Private level, so access never filters anything out; only the markdown
// flag varies from row to row.
TEST_P(Skeleton, IsExactlyThis) {
    EXPECT_TRUE(WrittenOnceAndStable(GetParam().input, GetParam().expected, GetParam().counts,
                                     TAccessLevel::Private, GetParam().markdown));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Skeleton,
    ::testing::Values(
        TPreciseCase{"class with type parameters",
                     "public class Box<T, U extends Comparable<U>> {\n}\n",
                     "/**\n *\n * @author Ann\n * @version 1.0\n * @param <T>\n * @param <U>\n"
                     " */\npublic class Box<T, U extends Comparable<U>> {\n}\n",
                     {1, 0}},
        TPreciseCase{"constructor, field declaring two names, void method",
                     "class A {\n    A(int x, String... rest) throws Exception {}\n"
                     "    int a, b;\n    void f(A this, int y) {}\n}\n",
                     "/**\n *\n * @author Ann\n * @version 1.0\n */\nclass A {\n"
                     "    /**\n     *\n     * @param x\n     * @param rest\n"
                     "     * @throws Exception\n     */\n"
                     "    A(int x, String... rest) throws Exception {}\n"
                     "    /**\n     *\n     */\n    int a, b;\n"
                     "    /**\n     *\n     * @param y\n     */\n    void f(A this, int y) {}\n"
                     "}\n",
                     {4, 0}},
        TPreciseCase{"interface and its members",
                     "interface I {\n    int K = 1;\n    String name();\n"
                     "    default void run() {}\n}\n",
                     "/**\n *\n * @author Ann\n * @version 1.0\n */\ninterface I {\n"
                     "    /**\n     *\n     */\n    int K = 1;\n"
                     "    /**\n     *\n     * @return\n     */\n    String name();\n"
                     "    /**\n     *\n     */\n    default void run() {}\n}\n",
                     {4, 0}},
        TPreciseCase{"enum constants one per line, several on one line, and with a body",
                     "enum E {\n    A,\n    B { void f() {} },\n    C, D;\n    E() {}\n}\n",
                     "/**\n *\n * @author Ann\n * @version 1.0\n */\nenum E {\n"
                     "    /**\n     *\n     */\n    A,\n"
                     "    /**\n     *\n     */\n    B { void f() {} },\n"
                     "    /**\n     *\n     */\n    C, D;\n"
                     "    /**\n     *\n     */\n    E() {}\n}\n",
                     {5, 1}},
        TPreciseCase{"record with components, compact constructor and accessor",
                     "record R<V>(int a, V b) {\n    R {\n    }\n    public int a() {\n"
                     "        return a;\n    }\n}\n",
                     "/**\n *\n * @author Ann\n * @version 1.0\n * @param <V>\n * @param a\n"
                     " * @param b\n */\nrecord R<V>(int a, V b) {\n"
                     "    /**\n     *\n     * @param a\n     * @param b\n     */\n    R {\n    }\n"
                     "    /**\n     *\n     * @return\n     */\n    public int a() {\n"
                     "        return a;\n    }\n}\n",
                     {3, 0}},
        TPreciseCase{"annotation type with elements",
                     "@interface Tag {\n    String value() default \"\";\n    int[] ids();\n}\n",
                     "/**\n *\n * @author Ann\n * @version 1.0\n */\n@interface Tag {\n"
                     "    /**\n     *\n     * @return\n     */\n    String value() default \"\";\n"
                     "    /**\n     *\n     * @return\n     */\n    int[] ids();\n}\n",
                     {3, 0}},
        TPreciseCase{
            "generic method with throws as written",
            "/** A. */\nclass A {\n"
            "    <K extends Comparable<K>, X extends Exception> K get(K key)\n"
            "            throws X, java.io . IOException {\n        return key;\n    }\n}\n",
            "/** A. */\nclass A {\n    /**\n     *\n     * @param <K>\n     * @param <X>\n"
            "     * @param key\n     * @return\n     * @throws X\n"
            "     * @throws java.io.IOException\n     */\n"
            "    <K extends Comparable<K>, X extends Exception> K get(K key)\n"
            "            throws X, java.io . IOException {\n        return key;\n    }\n}\n",
            {1, 0}},
        // A "@throws" tag names the type without its type annotations.
        TPreciseCase{"annotated thrown types",
                     "/** A. */\nclass A {\n    void f() throws @A IOException, java.lang.@A(1) "
                     "IllegalStateException {}\n}\n",
                     "/** A. */\nclass A {\n    /**\n     *\n     * @throws IOException\n"
                     "     * @throws java.lang.IllegalStateException\n     */\n"
                     "    void f() throws @A IOException, java.lang.@A(1) "
                     "IllegalStateException {}\n}\n",
                     {1, 0}},
        TPreciseCase{
            "@Override methods are left alone, uncounted",
            "/** A. */\nclass A {\n    @Override\n    public String toString() {\n"
            "        return \"\";\n    }\n    @java.lang.Override public int hashCode() {\n"
            "        return 0;\n    }\n}\n",
            "/** A. */\nclass A {\n    @Override\n    public String toString() {\n"
            "        return \"\";\n    }\n    @java.lang.Override public int hashCode() {\n"
            "        return 0;\n    }\n}\n",
            {0, 0}},
        // The nearest doc comment before a declaration is its own even across a plain comment
        // and annotations; "/**/" is no doc comment.
        TPreciseCase{"already documented by a doc comment, /**/ or a /// run",
                     "/** A. */\nclass A {\n    /** X. */\n    @Deprecated\n"
                     "    @SuppressWarnings(\"x\")\n    int x;\n    /// Y\n    /// more.\n"
                     "    int y;\n    /** Z. */\n    /* not this */\n    int z;\n    /**/\n"
                     "    int w;\n}\n",
                     "/** A. */\nclass A {\n    /** X. */\n    @Deprecated\n"
                     "    @SuppressWarnings(\"x\")\n    int x;\n    /// Y\n    /// more.\n"
                     "    int y;\n    /** Z. */\n    /* not this */\n    int z;\n    /**/\n"
                     "    int w;\n}\n",
                     {0, 0}},
        // Every run of "///" lines is a doc comment, as javac reads it since Java 23: banners
        // of slashes and lines commented out again ("////") too, also a blank line away. A
        // skeleton under one would leave it dangling.
        TPreciseCase{"/// runs of slashes alone or of four slashes document",
                     "/** A. */\nclass A {\n    //// int old;\n    int x;\n    ///////\n"
                     "    /// ///\n    int y;\n    //// old\n    /// Z.\n\n    int z;\n}\n",
                     "/** A. */\nclass A {\n    //// int old;\n    int x;\n    ///////\n"
                     "    /// ///\n    int y;\n    //// old\n    /// Z.\n\n    int z;\n}\n",
                     {0, 0}},
        // Before Java 23 they are plain comments.
        TPreciseCase{"/// runs are plain comments before Java 23",
                     "/** A. */\nclass A {\n    /// X.\n    int x;\n}\n",
                     "/** A. */\nclass A {\n    /// X.\n    /**\n     *\n     */\n    int x;\n}\n",
                     {1, 0},
                     false},
        // A form feed before a declaration is whitespace: it stays on the declaration's line,
        // out of the skeleton's indentation.
        TPreciseCase{"a form feed before the declaration",
                     "/** A. */\nclass A {\n\f    int a;\n  \f\tint b;\n}\n",
                     "/** A. */\nclass A {\n    /**\n     *\n     */\n\f    int a;\n"
                     "  \t/**\n  \t *\n  \t */\n  \f\tint b;\n}\n",
                     {2, 0}},
        TPreciseCase{
            "the comment goes above the annotations",
            "/** A. */\nclass A {\n    @Deprecated\n    @SuppressWarnings(\"x\") int x;\n}\n",
            "/** A. */\nclass A {\n    /**\n     *\n     */\n    @Deprecated\n"
            "    @SuppressWarnings(\"x\") int x;\n}\n",
            {1, 0}},
        TPreciseCase{"tabs and mixed indentation are kept",
                     "/** A. */\nclass A {\n\tint x;\n\t  void f(int a) {}\n}\n",
                     "/** A. */\nclass A {\n\t/**\n\t *\n\t */\n\tint x;\n"
                     "\t  /**\n\t   *\n\t   * @param a\n\t   */\n\t  void f(int a) {}\n}\n",
                     {2, 0}},
        // Only a top-level type names the author and the version; nested ones belong to it.
        TPreciseCase{"nested types at their own indentation",
                     "/** A. */\nclass A {\n  /** B. */\n  class B {\n      interface C<T> {\n"
                     "        int m();\n      }\n  }\n  record D(int d) {}\n}\nclass E {}\n",
                     "/** A. */\nclass A {\n  /** B. */\n  class B {\n"
                     "      /**\n       *\n       * @param <T>\n       */\n"
                     "      interface C<T> {\n"
                     "        /**\n         *\n         * @return\n         */\n        int m();\n"
                     "      }\n  }\n  /**\n   *\n   * @param d\n   */\n  record D(int d) {}\n}\n"
                     "/**\n *\n * @author Ann\n * @version 1.0\n */\nclass E {}\n",
                     {4, 0}},
        TPreciseCase{"first line and a last line without a line end",
                     "class A {}",
                     "/**\n *\n * @author Ann\n * @version 1.0\n */\nclass A {}",
                     {1, 0}}),
    test::TCaseName());

// Code, a comment's end or a text block's end before a declaration on its line keeps it from
// getting a whole-line comment; comments that open on the line do not. Only declarations that
// would otherwise be documented are counted.
INSTANTIATE_TEST_SUITE_P(
    SharedLines, Skeleton,
    ::testing::Values(
        TPreciseCase{"members after code on their line",
                     "/** A. */\nclass A { int x; void f() {} }\n",
                     "/** A. */\nclass A { int x; void f() {} }\n",
                     {0, 2}},
        TPreciseCase{"a line that starts inside a block comment ending before the declaration",
                     "/** A. */\nclass A {\n    /* note\n       more */ void f() {}\n"
                     "    /* a */ /* b\n     */ /* c */ int x;\n}\n",
                     "/** A. */\nclass A {\n    /* note\n       more */ void f() {}\n"
                     "    /* a */ /* b\n     */ /* c */ int x;\n}\n",
                     {0, 2}},
        // Comments that open on the line stay with the declaration, under its skeleton, which
        // javac takes as its doc comment.
        TPreciseCase{
            "block comments that open the declaration's line",
            "/** A. */\nclass A {\n    /* package */ void f() {}\n"
            "    /*public*/ /* x */ int g;\n}\n",
            "/** A. */\nclass A {\n    /**\n     *\n     */\n    /* package */ void f() {}\n"
            "    /**\n     *\n     */\n    /*public*/ /* x */ int g;\n}\n",
            {2, 0}},
        TPreciseCase{"a doc comment ending on the line still documents",
                     "/** A. */\nclass A {\n    /** F.\n     */ void f() {}\n}\n",
                     "/** A. */\nclass A {\n    /** F.\n     */ void f() {}\n}\n",
                     {0, 0}},
        TPreciseCase{"after the end of a text block",
                     "/** A. */\nclass A {\n    /** S. */\n    String s = \"\"\"\n"
                     "        x\n        \"\"\"; int y;\n}\n",
                     "/** A. */\nclass A {\n    /** S. */\n    String s = \"\"\"\n"
                     "        x\n        \"\"\"; int y;\n}\n",
                     {0, 1}},
        TPreciseCase{"after a line break written as an escape",
                     "/** A. */\nclass A {\n    /** X. */\n    int x; \\u000a    int y;\n}\n",
                     "/** A. */\nclass A {\n    /** X. */\n    int x; \\u000a    int y;\n}\n",
                     {0, 1}},
        TPreciseCase{"documented and overriding ones are not counted",
                     "/** A. */\nclass A { /** X. */ int x; @Override public int hashCode() {"
                     " return 0; } }\n",
                     "/** A. */\nclass A { /** X. */ int x; @Override public int hashCode() {"
                     " return 0; } }\n",
                     {0, 0}}),
    test::TCaseName());

// The names of the declarations that got a comment: on each line after a " */" line, the first
// name that ends in a digit.
std::vector<std::string> DocumentedNames(const std::string& output) {
    // These names are collected in output order, which is also the order of kLevels, so the
    // comparison with the expected list depends on that order.
    std::vector<std::string> names;
    bool afterComment = false;
    // Walks the output one line at a time, taking each line's text up to its '\n' and starting the
    // next scan just past that '\n'.
    for (std::size_t from = 0; from < output.size();) {
        const std::size_t end = output.find('\n', from);
        const std::string line = output.substr(from, end - from);
        from = end + 1;
        if (afterComment) {
            std::string name;
            // The appended blank acts as a final separator, so a name at the very end of the line
            // is still checked.
            for (const char c : line + ' ') {
                // Letters, digits and underscores build up the current word.
                if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
                    name += c;
                } else if (!name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
                           std::isdigit(static_cast<unsigned char>(name.back()))) {
                    break;
                } else {
                    // A finished word that does not qualify, such as "public" or "static", is
                    // discarded at the separator.
                    name.clear();
                }
            }
            // The name is pushed even when empty, so a skeleton above a line with no such name
            // shows up as "" and fails the comparison.
            names.push_back(name);
        }
        afterComment = line.ends_with(" */");
    }
    return names;
}

// Each name ends in the level it is documented at (0 public, 1 protected, 2 package, 3
// private): a member is as visible as the narrowest of its own access and its enclosing types',
// and members of interfaces are public unless private.
const std::string kLevels = "public class Top0 {\n"
                            "    public int field0;\n"
                            "    protected int field1;\n"
                            "    int field2;\n"
                            "    private int field3;\n"
                            "    public interface Api0 {\n"
                            "        int constant0 = 1;\n"
                            "        void call0();\n"
                            "        private void helper3() {}\n"
                            "    }\n"
                            "    protected static class Nested1 {\n"
                            "        public void open1() {}\n"
                            "        public interface Api1 {\n"
                            "            void run1();\n"
                            "        }\n"
                            "    }\n"
                            "    private static class Nested3 {\n"
                            "        public void shown3() {}\n"
                            "        public interface Api3 {\n"
                            "            void run3();\n"
                            "        }\n"
                            "    }\n"
                            "    public enum Kind0 {\n"
                            "        VALUE0;\n"
                            "    }\n"
                            "}\n"
                            "class Top2 {\n"
                            "    public void method2() {}\n"
                            "    protected static class Nested2 {\n"
                            "    }\n"
                            "}\n";

// A package-info.java has its package declaration documented, at every level, above its
// annotations; any other file's package statement is left alone, as javadoc ignores it.
TEST(Precise, DocumentsThePackageOfAPackageInfoFile) {
    // One file name with its input and its expected output.
    struct TCase {
        std::string_view fileName;
        std::string_view input;
        std::string_view expected;
    };
    // Only a file named exactly package-info.java, with or without a folder, has its package
    // documented; "my-package-info.java" and "Info.java" do not. An existing doc comment leaves
    // the package alone. A plain block comment opening the package line stays under the new
    // skeleton.
    const std::vector<TCase> cases = {
        {"a/package-info.java", "// Licence.\npackage a;\n",
         "// Licence.\n/**\n *\n */\npackage a;\n"},
        {"package-info.java", "@Deprecated\n@X(1) package a.b;\n",
         "/**\n *\n */\n@Deprecated\n@X(1) package a.b;\n"},
        {"a/package-info.java", "/** A. */\npackage a;\n", "/** A. */\npackage a;\n"},
        {"a/package-info.java", "/* x */ package a;\n", "/**\n *\n */\n/* x */ package a;\n"},
        {"a/Info.java", "package a;\n/** A. */\nclass Info {}\n",
         "package a;\n/** A. */\nclass Info {}\n"},
        {"a/my-package-info.java", "package a;\n", "package a;\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.input);
        // Public is the level that documents the fewest declarations, yet the package declaration
        // is still documented.
        TFileRewriter rewriter("Ann", "1.0", TCommentMode::Precise, TLineEndMode::Keep,
                               TAccessLevel::Public);
        // The file name passed here decides whether the package statement gets a skeleton.
        const TRewrite once = rewriter.Rewrite(std::string(c.input), c.fileName);
        EXPECT_EQ(once.output, c.expected);
        // The second run must find the package documented and change nothing.
        EXPECT_FALSE(rewriter.Rewrite(once.output, c.fileName).changed);
    }
}

TEST(Precise, EachLevelDocumentsTheDeclarationsAtOrAboveIt) {
    // These are all the named declarations of kLevels, listed in source order, so that filtering
    // the list keeps the order DocumentedNames reports.
    const std::vector<std::string> all = {
        "Top0",    "field0",  "field1", "field2", "field3",  "Api0",    "constant0", "call0",
        "helper3", "Nested1", "open1",  "Api1",   "run1",    "Nested3", "shown3",    "Api3",
        "run3",    "Kind0",   "VALUE0", "Top2",   "method2", "Nested2"};
    // The test relies on static_cast<int>(level) giving 0 for Public up to 3 for Private, matching
    // the digits at the ends of the names.
    for (const TAccessLevel level : {TAccessLevel::Public, TAccessLevel::Protected,
                                     TAccessLevel::Package, TAccessLevel::Private}) {
        std::vector<std::string> expected;
        for (const std::string& name : all) {
            // A name is expected when its digit is at most the level. For example, helper3 is
            // private inside a public interface, and shown3 is public inside the private Nested3,
            // so only Private documents either of them. At Protected, twelve names qualify.
            if (name.back() - '0' <= static_cast<int>(level)) {
                expected.push_back(name);
            }
        }
        // Runs precise mode on the same source at each level.
        const TRewrite rewrite = Precise(kLevels, level);
        EXPECT_EQ(DocumentedNames(rewrite.output), expected) << rewrite.output;
        // Every expected name counts as added, and nothing in kLevels shares a line.
        EXPECT_EQ(rewrite.precise, (TPreciseCounts{expected.size(), 0}));
    }
}

TEST(Precise, AuthorAndVersionStandOnOneLineWithoutTrailingBlanks) {
    const std::string expected =
        "/**\n *\n * @author Ann Lee\n * @version 2 beta\n */\nclass A {}\n";
    // Trailing blanks and trailing line breaks are trimmed, and a line break inside the text,
    // whether CR LF, LF or CR, becomes one space. So "Ann\r\nLee" becomes "Ann Lee", and
    // "2\nbeta\r" becomes "2 beta".
    for (const auto& [author, version] :
         {std::pair{"Ann Lee  ", "2 beta\t"}, std::pair{"Ann\r\nLee", "2\nbeta\r"},
          std::pair{"Ann\rLee", "2\r\nbeta"}}) {
        // Author and version are the only inputs that vary here; the source and level stay the
        // same.
        EXPECT_EQ(Precise("class A {}\n", TAccessLevel::Private, author, version).output, expected)
            << author;
    }
    // An empty text leaves the tag alone on its line.
    EXPECT_EQ(Precise("class A {}\n", TAccessLevel::Private, "", " ").output,
              "/**\n *\n * @author\n * @version\n */\nclass A {}\n");
}

// A source the reader cannot follow, and the 1-based line it must report, with CR LF counted as
// one line end.
struct TUnreadableCase {
    const char* what;
    std::string input;
    std::size_t errorLine;
};

void PrintTo(const TUnreadableCase& c, std::ostream* out) {
    *out << c.what;
}

class Unreadable : public ::testing::TestWithParam<TUnreadableCase> {};

TEST_P(Unreadable, PlansNothingAndNamesTheLine) {
    // PlanPreciseComments fills this plan; for an unreadable source, the plan must stay empty.
    TEditPlan plan;
    // Calls the planner directly, without the rewriter, at the Private level.
    const TPreciseOutcome outcome =
        PlanPreciseComments(GetParam().input, "Ann", "1", TAccessLevel::Private, plan);
    // Reports that the source was not read.
    EXPECT_FALSE(outcome.read);
    EXPECT_EQ(outcome.errorLine, GetParam().errorLine);
    // No partial edits are planned for the lines before the point where reading failed.
    EXPECT_TRUE(plan.Empty());
    // Nothing is counted, not even declarations read before the failure.
    EXPECT_EQ(outcome.counts, (TPreciseCounts{0, 0}));
    // The full rewrite must report the same line in both line-end modes, leave the text unchanged,
    // and plan nothing.
    for (const TLineEndMode lineEnds : {TLineEndMode::Keep, TLineEndMode::CrLf}) {
        const TRewrite rewrite = test::Rewritten(GetParam().input, TCommentMode::Precise, lineEnds);
        EXPECT_EQ(rewrite.unreadableLine, GetParam().errorLine);
        EXPECT_FALSE(rewrite.changed);
        EXPECT_TRUE(rewrite.plan.Empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Unreadable,
    ::testing::Values(
        TUnreadableCase{"unterminated comment", "class A {\r\n/* open\r\nint x;\r\n", 2},
        TUnreadableCase{"unterminated string", "class A {\r\n\r\n  String s = \"a;\r\n}\r\n", 3},
        TUnreadableCase{"unclosed brace", "class A {\r\n  void f() {\r\n  }\r\n", 1},
        TUnreadableCase{"a stray bracket", "class A {\r\n  int x;\r\n  )\r\n}\r\n", 3}),
    test::TCaseName());

// Lines go in with the line end of the line they go before, and every line end of the file
// stays; with CR LF line ends every line ends so.
TEST(Precise, KeepsTheFilesLineEnds) {
    // The LF form of the input; with, below, turns it into each other kind of line end.
    const std::string lf = "/** A. */\nclass A {\n  int x;\n}\n";
    // The expected output in LF form: a three-line skeleton at the two-blank indentation of "int
    // x;".
    const std::string lfOut = "/** A. */\nclass A {\n  /**\n   *\n   */\n  int x;\n}\n";
    // Replaces every '\n' with the given line end. The search resumes after the inserted text, so
    // the '\n' inside an inserted "\r\n" is not replaced again.
    const auto with = [](std::string text, std::string_view lineEnd) {
        for (std::size_t at = text.find('\n'); at != std::string::npos;
             at = text.find('\n', at + lineEnd.size())) {
            text.replace(at, 1, lineEnd);
        }
        return text;
    };
    // Runs once for each of the three line ends: LF, CR LF and CR.
    for (const std::string_view lineEnd : {"\n", "\r\n", "\r"}) {
        // In Keep mode, the skeleton's lines take the file's own line end.
        const TRewrite rewrite =
            test::Rewritten(with(lf, lineEnd), TCommentMode::Precise, TLineEndMode::Keep);
        EXPECT_EQ(rewrite.output, with(lfOut, lineEnd)) << rewrite.output;
        EXPECT_TRUE(rewrite.changed);
        // In CrLf mode, every line ends in CR LF, whatever the input used.
        EXPECT_EQ(
            test::Rewritten(with(lf, lineEnd), TCommentMode::Precise, TLineEndMode::CrLf).output,
            with(lfOut, "\r\n"));
    }
    // Inserted lines take the line end of the line they go before. Here "int x;" ends in '\r', so
    // all three skeleton lines end in '\r', even though the line above them ends in '\n'.
    const TRewrite mixed = test::Rewritten("/** A. */\r\nclass A {\n  int x;\r}",
                                           TCommentMode::Precise, TLineEndMode::Keep);
    EXPECT_EQ(mixed.output, "/** A. */\r\nclass A {\n  /**\r   *\r   */\r  int x;\r}");
    // At the end of a file without a final line end, the line end of the line before.
    const TRewrite last = test::Rewritten("/** A. */\nclass A {\r\n  int x;}",
                                          TCommentMode::Precise, TLineEndMode::Keep);
    // "int x;}" has no line end, so the skeleton takes "\r\n" from the "class A {" line before it.
    EXPECT_EQ(last.output, "/** A. */\nclass A {\r\n  /**\r\n   *\r\n   */\r\n  int x;}");
}

// A random class: members of every kind at random indentation and access, some documented, some
// sharing a line, nested types among them, lines ended at random.
std::string RandomClass(std::mt19937& random, int depth = 0) {
    // The indentation is chosen once per type, and members add two blanks to it.
    const std::vector<std::string> indents = {"", " ", "    ", "\t", "\t  "};
    const std::vector<std::string> lineEnds = {"\n", "\r\n", "\r"};
    const std::vector<std::string> access = {"", "public ", "protected ", "private "};
    const std::vector<std::string> members = {"int a, b;",
                                              "String s = \"{ /* \";",
                                              "void f(int x) throws Exception {}",
                                              "<T> T g(T t) { return t; }",
                                              "@Override public String toString() { return \"\"; }",
                                              "Object o = new Object() { int hidden; };",
                                              "static { int local; }",
                                              "@Deprecated\nint old;",
                                              "char c = '}';",
                                              "String t = \"\"\"\n  x\n  \"\"\";"};
    // Two of the six entries are empty, so about a third of the declarations start undocumented.
    // The others are a doc comment, a /// run, or plain comments.
    const std::vector<std::string> docs = {"",         "",         "/** Doc. */",
                                           "/// Doc.", "// plain", "/* plain */"};
    // Every draw uses the shared generator, so the whole corpus is fixed by the seed.
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };
    const std::string indent = pick(indents);
    // Even an empty doc is followed by a line end, so the type starts on its own line.
    std::string text = pick(docs) + pick(lineEnds) + indent + pick(access);
    text += std::vector<std::string>{"class", "interface", "enum", "record"}[random() % 4];
    // The kind was appended last, so ends_with reads which one was chosen.
    const bool isEnum = text.ends_with("enum");
    const bool isRecord = text.ends_with("record");
    // The name is N0 to N99; a record gets two components, which its skeleton must name with
    // @param.
    text += " N" + std::to_string(random() % 100) + (isRecord ? "(int a, long b)" : "") + " {";
    text += pick(lineEnds);
    if (isEnum) {
        // Enum constants come before any member; "B, C;" shares a line, so C counts as sharing.
        text += indent + " A," + pick(lineEnds) + indent + " B, C;" + pick(lineEnds);
    }
    // Each type gets between zero and five members.
    const int count = static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        text += indent + "  " + pick(docs) + pick(lineEnds) + indent + "  ";
        // One member in four is a nested type, down to depth 2, so there are at most three levels
        // of types.
        if (depth < 2 && random() % 4 == 0) {
            text += RandomClass(random, depth + 1);
        } else {
            // An initializer takes no access modifier.
            const std::string member = pick(members);
            // Static initializers get no access modifier.
            text += (member.starts_with("static {") ? "" : pick(access)) + member;
        }
        // One member in three is followed by a blank instead of a line end. The next member then
        // starts on the same line, after code.
        text += random() % 3 == 0 ? " " : pick(lineEnds);
    }
    // The closing brace sits at the type's indentation with no line end; the caller adds the
    // separator.
    return text + indent + "}";
}

// What the first run writes, the second finds documented: over the fixtures and a seeded corpus.
TEST(Precise, ASecondRunAddsNothing) {
    // Starts from the Counter.java fixture and kLevels.
    std::vector<std::string> inputs = {test::Fixture("Counter.java"), kLevels};
    // Adds every file in the fixtures' modern folder.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(QUILLMARK_FIXTURES) + "/modern")) {
        inputs.push_back(test::ReadFile(entry.path().string()));
    }
    // A fixed seed gives the same 300 generated inputs on every run.
    std::mt19937 random(20240611);
    for (int i = 0; i < 300; ++i) {
        // Each input holds two top-level types joined by '\n'.
        inputs.push_back(RandomClass(random) + "\n" + RandomClass(random));
    }
    for (const std::string& input : inputs) {
        // Uses the two extreme levels: the one that documents the least and the one that documents
        // the most.
        for (const TAccessLevel level : {TAccessLevel::Public, TAccessLevel::Private}) {
            const TRewrite once = Precise(input, level);
            // ASSERT ends the test at the first unreadable input, since its second run would show
            // nothing.
            ASSERT_FALSE(once.unreadableLine) << *once.unreadableLine << "\n" << input;
            const TRewrite twice = Precise(once.output, level);
            EXPECT_FALSE(twice.changed) << input << "\n----\n" << twice.output;
            // The second run must add nothing, but find again the first run's sharedLine and
            // incomplete counts. Its other fields are compared against a default TPreciseCounts.
            TPreciseCounts left;
            left.sharedLine = once.precise.sharedLine;
            left.incomplete = once.precise.incomplete;
            EXPECT_EQ(twice.precise, left) << input;
        }
    }
}

} // namespace
} // namespace quillmark
