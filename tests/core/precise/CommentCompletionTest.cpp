#include "core/precise/CommentCompletion.h"

#include "core/java/JavaDeclarations.h"
#include "core/precise/PrecisePass.h"
#include "support/RandomText.h"
#include "support/Rewrites.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillmark {
namespace {

// The text with LF line ends through precise mode with kept line ends.
std::string Completed(const std::string& text) {
    return test::Rewritten(text, TCommentMode::Precise, TLineEndMode::Keep).output;
}

struct TCompletionCase {
    const char* what;
    std::string input;
    std::string expected;
};

void PrintTo(const TCompletionCase& c, std::ostream* out) {
    *out << c.what;
}

class Completion : public ::testing::TestWithParam<TCompletionCase> {};

std::string CaseName(const ::testing::TestParamInfo<TCompletionCase>& info) {
    std::string name;
    for (const char c : std::string(info.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

TEST_P(Completion, AddsExactlyTheMissingLines) {
    const std::string once = Completed(GetParam().input);
    EXPECT_EQ(once, GetParam().expected);
    EXPECT_EQ(Completed(once), once) << "a second run changes nothing";
}

// Each case is one documented member of a documented class.
std::string InClass(const std::string& members) {
    return "/** C. */\n@SuppressWarnings(\"x\")\nclass C {\n" + members + "}\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Completion,
    ::testing::Values(
        TCompletionCase{
            "missing at the start, the middle and the end of the @param group",
            InClass("    /**\n     * Text.\n     * @param b bee\n     * @param d dee\n"
                    "     */\n    void f(int a, int b, int c, int d, int e) {}\n"),
            InClass("    /**\n     * Text.\n     *\n     * @param a\n     * @param b bee\n"
                    "     * @param c\n     * @param d dee\n     * @param e\n     */\n"
                    "    void f(int a, int b, int c, int d, int e) {}\n")},
        TCompletionCase{"text only: the tags go before the closing line, after a blank one",
                        InClass("    /**\n     * Text.\n     *\n     */\n"
                                "    <T> int f(T t) throws E {}\n"),
                        InClass("    /**\n     * Text.\n     *\n     * @param <T>\n"
                                "     * @param t\n     * @return\n     * @throws E\n     */\n"
                                "    <T> int f(T t) throws E {}\n")},
        TCompletionCase{
            "other block tags and a tag's second line stay where they are",
            InClass("    /**\n     * Text.\n     * @param a the a,\n"
                    "     *        in two lines\n     * @see Other\n"
                    "     * @since 1\n     * @custom.tag x\n     */\n"
                    "    int f(int a, int b) {}\n"),
            InClass("    /**\n     * Text.\n     * @param a the a,\n"
                    "     *        in two lines\n     * @param b\n     * @return\n"
                    "     * @see Other\n     * @since 1\n     * @custom.tag x\n     */\n"
                    "    int f(int a, int b) {}\n")},
        TCompletionCase{"a <pre> block is left as it is",
                        InClass("    /**\n     * <pre>\n     *   x = f(1);\n     * </pre>\n"
                                "     */\n    void f(int a) {}\n"),
                        InClass("    /**\n     * <pre>\n     *   x = f(1);\n     * </pre>\n"
                                "     *\n     * @param a\n     */\n    void f(int a) {}\n")},
        TCompletionCase{"no leaders, and tabs",
                        InClass("\t/**\n\t   Text.\n\t   @param a the a\n\t */\n"
                                "\tvoid f(int a, int b) {}\n"),
                        InClass("\t/**\n\t   Text.\n\t   @param a the a\n\t   @param b\n\t */\n"
                                "\tvoid f(int a, int b) {}\n")},
        TCompletionCase{"a Markdown run",
                        InClass("    /// Text.\n    /// @param a the a\n"
                                "    void f(int a, int b) {}\n"),
                        InClass("    /// Text.\n    /// @param a the a\n    /// @param b\n"
                                "    void f(int a, int b) {}\n")},
        TCompletionCase{"a one-line comment is written out",
                        InClass("    /** Returns the size. */\n    int size(int of) {}\n"),
                        InClass("    /**\n     * Returns the size.\n     *\n     * @param of\n"
                                "     * @return\n     */\n    int size(int of) {}\n")},
        TCompletionCase{"{@inheritDoc} alone, and @Override, are left as they are",
                        InClass("    /** {@inheritDoc} */\n    int f(int a) {}\n"
                                "    /** Text. */\n    @Override\n    int g(int a) {}\n"),
                        InClass("    /** {@inheritDoc} */\n    int f(int a) {}\n"
                                "    /** Text. */\n    @Override\n    int g(int a) {}\n")},
        TCompletionCase{
            "an unchecked exception's @throws and other block tags come after",
            InClass("    /**\n     * Get.\n     *\n     * @throws IllegalStateException x\n"
                    "     * @since 1\n     */\n    int get(int i) {}\n"
                    "    /**\n     * Size.\n     * @since 1.2\n     */\n"
                    "    int size() {}\n"),
            InClass("    /**\n     * Get.\n     *\n     * @param i\n     * @return\n"
                    "     * @throws IllegalStateException x\n     * @since 1\n     */\n"
                    "    int get(int i) {}\n    /**\n     * Size.\n     *\n     * @return\n"
                    "     * @since 1.2\n     */\n    int size() {}\n")},
        TCompletionCase{"the notes belong to the description, @see does not",
                        InClass("    /**\n     * Text.\n     * @implNote how\n     * @see X\n"
                                "     */\n    int f(int a) {}\n"),
                        InClass("    /**\n     * Text.\n     * @implNote how\n     * @param a\n"
                                "     * @return\n     * @see X\n     */\n    int f(int a) {}\n")},
        TCompletionCase{"a type's @param lines go after @author and @version, before @see",
                        "/**\n * Text.\n * @author A\n * @version 2\n * @since 1\n */\n"
                        "class G<E> {}\n/**\n * Text.\n * @see X\n * @since 1\n */\n"
                        "class H<E> {}\n",
                        "/**\n * Text.\n * @author A\n * @version 2\n * @param <E>\n"
                        " * @since 1\n */\nclass G<E> {}\n/**\n * Text.\n *\n * @param <E>\n"
                        " * @see X\n * @since 1\n */\nclass H<E> {}\n"},
        TCompletionCase{"@exception and a qualified name count as the @throws",
                        InClass("    /**\n     * Text.\n     * @exception IOException when\n"
                                "     */\n    void f() throws java.io.IOException, E {}\n"),
                        InClass("    /**\n     * Text.\n     * @exception IOException when\n"
                                "     * @throws E\n     */\n"
                                "    void f() throws java.io.IOException, E {}\n")},
        TCompletionCase{"type parameters of a record and a generic class",
                        "/**\n * Text.\n * @param x the x\n */\nrecord P<T>(int x, T y) {}\n",
                        "/**\n * Text.\n *\n * @param <T>\n * @param x the x\n * @param y\n */\n"
                        "record P<T>(int x, T y) {}\n"},
        TCompletionCase{
            "a stale @param stays, and nothing is put after code on its line",
            InClass("    /**\n     * Text.\n     * @param gone old\n     */\n"
                    "    void f(int a) {}\n    /** Text.\n     * more */ void g(int b) {}\n"),
            InClass(
                "    /**\n     * Text.\n     *\n     * @param a\n     * @param gone old\n"
                "     */\n    void f(int a) {}\n    /** Text.\n     * more */ void g(int b) {}\n")},
        TCompletionCase{
            "a tag may follow the opening or a leader with no blank, never a second leader or text",
            InClass("    /** @param a the a\n     ** @param b not a tag\n     *@return r\n"
                    "     */\n    int f(int a, int b) {}\n    /**\n     * Text.\n"
                    "     * * @param a not a tag\n     x @param a nor this\n     *\t@return r\n"
                    "     */\n    int g(int a) {}\n"),
            InClass(
                "    /** @param a the a\n     ** @param b not a tag\n     * @param b\n"
                "     *@return r\n     */\n    int f(int a, int b) {}\n    /**\n"
                "     * Text.\n     * * @param a not a tag\n     x @param a nor this\n"
                "     *\n     *\t@param a\n     *\t@return r\n     */\n    int g(int a) {}\n")}),
    CaseName);

// A comment whose last line holds text before its "*/": that line is written again without the
// "*/", the tags that go after it follow, and the "*/" closes on a line of its own.
INSTANTIATE_TEST_SUITE_P(
    ClosingAfterText, Completion,
    ::testing::Values(
        TCompletionCase{"text, then the tags",
                        InClass("    /**\n     * Doc. */\n    int h(int a) {}\n"),
                        InClass("    /**\n     * Doc.\n     *\n     * @param a\n     * @return\n"
                                "     */\n"
                                "    int h(int a) {}\n")},
        TCompletionCase{
            "a tag and its text: tags go before it and after it",
            InClass("    /**\n     * Doc.\n     * @param b bee */\n"
                    "    int f(int a, int b, int c) {}\n    /**\n     * Doc.\n"
                    "     * @return x */\n    int g(int a) {}\n"),
            InClass("    /**\n     * Doc.\n     *\n     * @param a\n"
                    "     * @param b bee\n     * @param c\n     * @return\n     */\n"
                    "    int f(int a, int b, int c) {}\n    /**\n     * Doc.\n"
                    "     *\n     * @param a\n     * @return x */\n    int g(int a) {}\n")},
        TCompletionCase{"the second line of a tag",
                        InClass("    /**\n     * Doc.\n     * @param a the a,\n"
                                "     *        in two lines */\n    void f(int a, int b) {}\n"),
                        InClass("    /**\n     * Doc.\n     * @param a the a,\n"
                                "     *        in two lines\n     * @param b\n     */\n"
                                "    void f(int a, int b) {}\n")},
        TCompletionCase{
            "blanks before the \"*/\", and no leaders",
            InClass("    /**\n     * Doc.\t  */\n    void f(int a) {}\n"
                    "\t/**\n\t   Doc.\n\t   more */\n\tvoid g(int a) {}\n"),
            InClass("    /**\n     * Doc.\n     *\n     * @param a\n     */\n    void f(int a) {}\n"
                    "\t/**\n\t   Doc.\n\t   more\n\n\t   @param a\n\t */\n"
                    "\tvoid g(int a) {}\n")},
        TCompletionCase{
            "CR LF line ends",
            "/** C. */\r\nclass C {\r\n    /**\r\n     * Doc. */\r\n"
            "    void f(int a) {}\r\n}\r\n",
            "/** C. */\r\nclass C {\r\n    /**\r\n     * Doc.\r\n     *\r\n     * @param a\r\n"
            "     */\r\n    void f(int a) {}\r\n}\r\n"},
        TCompletionCase{
            "a Markdown run's \"*/\" is text", InClass("    /// Doc. */\n    void f(int a) {}\n"),
            InClass("    /// Doc. */\n    ///\n    /// @param a\n    void f(int a) {}\n")},
        TCompletionCase{"a \"*/\" spelled with unicode escapes is left as it is",
                        InClass("    /**\n     * Doc. \\u002a/\n    int f(int a) {}\n"
                                "    /**\n     * Doc. *\\u002f\n    int g(int a) {}\n"
                                "    /** Doc. *\\u002f\n    int h(int a) {}\n"),
                        InClass("    /**\n     * Doc. \\u002a/\n    int f(int a) {}\n"
                                "    /**\n     * Doc. *\\u002f\n    int g(int a) {}\n"
                                "    /** Doc. *\\u002f\n    int h(int a) {}\n")},
        TCompletionCase{
            "stars before the \"*/\" are no text: tags go before that line",
            InClass("    /**\n     * Doc.\n     **/\n    void f(int a) {}\n"
                    "    /*******\n     * Doc.\n     *******/\n    void g(int a) {}\n"
                    "    /**\n     * Doc.\n     * */\n    void h(int a) {}\n"),
            InClass(
                "    /**\n     * Doc.\n     *\n     * @param a\n     **/\n    void f(int a) {}\n"
                "    /*******\n     * Doc.\n     *\n     * @param a\n     *******/\n"
                "    void g(int a) {}\n    /**\n     * Doc.\n     *\n     * @param a\n"
                "     * */\n    void h(int a) {}\n")},
        TCompletionCase{"stars after the text of a closing line are dropped",
                        InClass("    /** Evaluates the script **/\n    void f(int a) {}\n"
                                "    /**\n     * Doc.\n     * more ***/\n    void g(int a) {}\n"),
                        InClass("    /**\n     * Evaluates the script\n     *\n     * @param a\n"
                                "     */\n    void f(int a) {}\n    /**\n     * Doc.\n"
                                "     * more\n     *\n     * @param a\n     */\n"
                                "    void g(int a) {}\n")}),
    CaseName);

// A one-line comment is completed as the same comment on lines of its own would be, whatever it
// begins with.
INSTANTIATE_TEST_SUITE_P(
    OneLine, Completion,
    ::testing::Values(
        TCompletionCase{"a block tag stays a tag line, the missing tags go before it",
                        InClass("    /** @deprecated Use size() instead. */\n    int f(int a) {}\n"
                                "    /** @see X */\n    void g(int a) {}\n"
                                "    /** @since 2 */\n    void h(int a) {}\n"),
                        InClass("    /**\n     * @param a\n     * @return\n"
                                "     * @deprecated Use size() instead.\n     */\n"
                                "    int f(int a) {}\n    /**\n     * @param a\n     * @see X\n"
                                "     */\n    void g(int a) {}\n    /**\n     * @param a\n"
                                "     * @since 2\n     */\n    void h(int a) {}\n")},
        TCompletionCase{"a tag of the order keeps its place among the new ones",
                        InClass("    /** @return the size */\n    int f(int a) {}\n"
                                "    /** @param b the b */\n    void g(int a, int b) {}\n"),
                        InClass("    /**\n     * @param a\n     * @return the size\n     */\n"
                                "    int f(int a) {}\n    /**\n     * @param a\n"
                                "     * @param b the b\n     */\n    void g(int a, int b) {}\n")},
        TCompletionCase{"{@return} stands for the @return",
                        InClass("    /** {@return the size} */\n    int f(int a) {}\n"
                                "    /** {@return the size} */\n    int g() {}\n"
                                "    /**\n     * {@return the size}\n     */\n    int h() {}\n"
                                "    /**\n     * {@return the size} Else 0.\n     */\n"
                                "    int i(int a) {}\n"),
                        InClass("    /**\n     * {@return the size}\n     *\n     * @param a\n"
                                "     */\n    int f(int a) {}\n"
                                "    /** {@return the size} */\n    int g() {}\n"
                                "    /**\n     * {@return the size}\n     */\n    int h() {}\n"
                                "    /**\n     * {@return the size} Else 0.\n     *\n"
                                "     * @param a\n     */\n    int i(int a) {}\n")},
        TCompletionCase{
            "{@inheritDoc} anywhere inherits what is missing",
            InClass("    /**\n     * Like {@inheritDoc}, but faster.\n     */\n"
                    "    int f(int a) {}\n    /** {@inheritDoc} */\n    int g(int a) {}\n"),
            InClass("    /**\n     * Like {@inheritDoc}, but faster.\n     */\n"
                    "    int f(int a) {}\n    /** {@inheritDoc} */\n    int g(int a) {}\n")}),
    CaseName);

// A tag's argument and what counts as a tag, as javac reads them.
INSTANTIATE_TEST_SUITE_P(
    TagReading, Completion,
    ::testing::Values(
        TCompletionCase{"the argument is the name it begins with",
                        InClass("    /**\n     * Text.\n     *\n     * @param <T>: a type\n"
                                "     * @param x, the x\n     * @param packedMsg: text\n"
                                "     * @throws E, when\n     * @exception F: when\n     */\n"
                                "    <T> void f(int x, int packedMsg, int y) throws E, F {}\n"),
                        InClass("    /**\n     * Text.\n     *\n     * @param <T>: a type\n"
                                "     * @param x, the x\n     * @param packedMsg: text\n"
                                "     * @param y\n     * @throws E, when\n"
                                "     * @exception F: when\n     */\n"
                                "    <T> void f(int x, int packedMsg, int y) throws E, F {}\n")},
        TCompletionCase{"an @ in {@code} across lines begins no tag",
                        InClass("    /**\n     * Use {@code {\n     * @param x}\n     * }.\n"
                                "     */\n    void f(int x) {}\n"),
                        InClass("    /**\n     * Use {@code {\n     * @param x}\n     * }.\n"
                                "     *\n     * @param x\n     */\n    void f(int x) {}\n")},
        TCompletionCase{"an @ in <pre> begins no tag, and no tag goes inside it",
                        InClass("    /**\n     * Text.\n     * <PRE class=\"x\">\n"
                                "     * @Override\n     * @param a\n     * </pre>\n"
                                "     * @since 1\n     */\n    int f(int a) {}\n"),
                        InClass("    /**\n     * Text.\n     * <PRE class=\"x\">\n"
                                "     * @Override\n     * @param a\n     * </pre>\n"
                                "     *\n     * @param a\n     * @return\n     * @since 1\n"
                                "     */\n    int f(int a) {}\n")},
        TCompletionCase{"a <pre> that never closes is no code",
                        InClass("    /**\n     * Text <pre>\n     * @param a the a\n     */\n"
                                "    void f(int a, int b) {}\n"),
                        InClass("    /**\n     * Text <pre>\n     * @param a the a\n"
                                "     * @param b\n     */\n    void f(int a, int b) {}\n")},
        TCompletionCase{"an @ in a Markdown code fence begins no tag",
                        InClass("    /// Text.\n    /// ```java\n    /// @param a x\n"
                                "    /// ```\n    /// ~~~~\n    /// @return r\n    /// ~~~\n"
                                "    /// ~~~~\n    int f(int a) {}\n"),
                        InClass("    /// Text.\n    /// ```java\n    /// @param a x\n"
                                "    /// ```\n    /// ~~~~\n    /// @return r\n    /// ~~~\n"
                                "    /// ~~~~\n    ///\n    /// @param a\n    /// @return\n"
                                "    int f(int a) {}\n")},
        TCompletionCase{"@param <T> stays with the @param group, before @return and @see",
                        InClass("    /**\n     * Text.\n     *\n     * @return r\n"
                                "     * @throws E e\n     * @see X\n     */\n"
                                "    <T> int f(T t) throws E {}\n"),
                        InClass("    /**\n     * Text.\n     *\n     * @param <T>\n"
                                "     * @param t\n     * @return r\n     * @throws E e\n"
                                "     * @see X\n     */\n    <T> int f(T t) throws E {}\n")}),
    CaseName);

TEST(Completion, CountsWhatItAddedAndTheTagsThatNameNothing) {
    const TRewrite rewrite =
        test::Rewritten(InClass("    /**\n     * Text.\n     * @param gone old\n     */\n"
                                "    int f(int a, int b) {}\n"),
                        TCommentMode::Precise, TLineEndMode::CrLf);
    EXPECT_EQ(rewrite.precise.completed, 1u);
    EXPECT_EQ(rewrite.precise.tagsAdded, 3u);
    EXPECT_EQ(rewrite.precise.staleTags, 1u);
    EXPECT_EQ(rewrite.precise.added, 0u);
}

// A comment that lacks tags but leaves no whole line for them is counted, not changed; one of
// the same shape that lacks nothing is not.
TEST(Completion, CountsTheCommentsItCannotComplete) {
    const std::string input =
        InClass("    /** Text. */ void f(int a) {}\n    static {} /** Text.\n     */\n"
                "    void g(int a) {}\n    /**\n     * Text. \\u002a/\n    void h(int a) {}\n"
                "    /** Text. */ void i() {}\n    /** Text. */ int j; /** @param a */\n"
                "    void k(int a) {}\n");
    const TRewrite rewrite = test::Rewritten(input, TCommentMode::Precise, TLineEndMode::Keep);
    EXPECT_EQ(rewrite.output, input);
    EXPECT_EQ(rewrite.precise.incomplete, 3u);
    EXPECT_EQ(rewrite.precise.completed, 0u);
}

// A comment that already holds every tag its declaration asks for still has its stale @param
// tags counted, wherever its tag lines stand.
TEST(Completion, CountsTheStaleTagsOfACompleteComment) {
    const struct {
        const char* what;
        std::string members;
        std::uint64_t stale;
    } cases[] = {
        {"after the other tags",
         "    /**\n     * Text.\n     * @param a x\n     * @return r\n     * @param gone y\n"
         "     * @throws E\n     */\n    int f(int a) throws E {}\n",
         1},
        {"on the first line, and type parameters",
         "    /** @param <U> gone\n     * @param <T> t\n     *@param gone\n     */\n"
         "    <T> void f() {}\n",
         2},
        {"before the \"*/\" on the last line of text",
         "    /**\n     * Text.\n     * @param gone y\n     * @param a x */\n    void f(int a) "
         "{}\n",
         1},
        {"none: a qualified @throws, {@code @param} in the text and a doubled leader",
         "    /**\n     * Text {@code @param x}\n     ** @param x\n"
         "     * @throws java.io.IOException\n     */\n    void f() throws IOException {}\n",
         0},
    };
    for (const auto& c : cases) {
        const TRewrite rewrite =
            test::Rewritten(InClass(c.members), TCommentMode::Precise, TLineEndMode::Keep);
        EXPECT_FALSE(rewrite.changed) << c.what;
        EXPECT_EQ(rewrite.precise.staleTags, c.stale) << c.what;
    }
}

TEST(Completion, KeepsTheFilesLineEndsAndWritesOnlyTheNewLines) {
    const std::string crLf = "/** C. */\r\nclass C {\r\n    /** Text.\r\n     */\r\n"
                             "    void f(int a) {}\r\n}\r\n";
    EXPECT_EQ(Completed(crLf),
              "/** C. */\r\nclass C {\r\n    /** Text.\r\n     *\r\n     * @param a\r\n"
              "     */\r\n    void f(int a) {}\r\n}\r\n");
    const std::string loneCr = "/** C. */\rclass C {\r    /** Size. */\r    int f() {}\r}\r";
    EXPECT_EQ(Completed(loneCr),
              "/** C. */\rclass C {\r    /**\r     * Size.\r     *\r     * @return\r"
              "     */\r    int f() {}\r}\r");
}

// Splits at LF: the lines of a text in kept form.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', from)) {
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

// Random doc comments over a method: completing one keeps every line of the input, in order
// (only a comment that ends on its own first line is written out), and a second run adds
// nothing.
TEST(Completion, KeepsEveryLineInOrderAndASecondRunAddsNothing) {
    const std::vector<std::string> bodyLines = {
        " * Text.",       " *",        " * @param a the a", " * @param b",       " * @return r",
        " * @throws E e", " * @see X", " * @since 1",       " *   more text",    "   no leader",
        " * @param gone", " * <pre>",  " * </pre>",         " * @exception F f", " * {@code x}"};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::string comment = "/**\n";
        for (unsigned n = random() % 7; n > 0; --n) {
            comment += bodyLines[random() % bodyLines.size()] + "\n";
        }
        comment += " */\n";
        const std::string input =
            "/** C. */\nclass C {\n" + comment + "<T> int m(int a, int b) throws E, F {}\n}\n";
        const std::string once = Completed(input);
        const std::vector<std::string> before = LinesOf(input);
        const std::vector<std::string> after = LinesOf(once);
        std::size_t next = 0;
        for (const std::string& line : after) {
            if (next < before.size() && line == before[next]) {
                ++next;
            }
        }
        EXPECT_EQ(next, before.size()) << "seed " << seed << "\n" << once;
        EXPECT_EQ(Completed(once), once) << "seed " << seed;
    }
}

// The quick look at a comment that seems complete and the full read agree: on random comments
// that mix tags with code (inline tags across lines, <pre> elements), a completer that reads
// every comment whole plans the same lines and counts the same tags.
TEST(Completion, TheQuickLookAgreesWithTheFullRead) {
    const std::vector<std::string> bodyLines = {
        " * Text.",       " *",           " * @param a the a", " * @param b, bee",
        " * @return r",   " * @throws E", " * @see X",         " * {@code",
        " * @param b}",   " * <pre>",     " * </pre>",         " * {@return r}",
        " * @param <T>",  " * }",         " * {@inheritDoc}",  " * @exception F: f",
        " * {@literal {}"};
    const std::vector<std::string> closings = {" */", " **/", " * */", " * Text. */"};
    TCommentCompleter quick;
    TCommentCompleter full(false);
    for (unsigned seed = 1; seed <= 500; ++seed) {
        std::mt19937 random(seed);
        std::string text = "class C {\r\n/**\r\n";
        for (unsigned n = random() % 8; n > 0; --n) {
            text += bodyLines[random() % bodyLines.size()] + "\r\n";
        }
        text += closings[random() % closings.size()] + "\r\n";
        text += "<T> int m(int a, int b) throws E, F {}\r\n}\r\n";
        const java::TReadResult read = java::ReadDeclarations(text);
        ASSERT_TRUE(read.ok) << text;
        for (const java::TDeclaration& declaration : read.declarations) {
            TEditPlan quickPlan;
            TEditPlan fullPlan;
            const TCompletion byQuick = quick.Plan(text, declaration, quickPlan);
            const TCompletion byFull = full.Plan(text, declaration, fullPlan);
            EXPECT_EQ(quickPlan, fullPlan) << "seed " << seed << "\n" << text;
            EXPECT_EQ(byQuick.tags, byFull.tags) << "seed " << seed << "\n" << text;
            EXPECT_EQ(byQuick.staleTags, byFull.staleTags) << "seed " << seed << "\n" << text;
        }
    }
}

} // namespace
} // namespace quillmark
