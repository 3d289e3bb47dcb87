// The lexer's tokens and comments where Java's lexical rules are easy to get wrong.
#include "LexResultText.h"
#include "core/java/JavaCharacters.h"
#include "core/java/JavaLexer.h"
#include "core/java/UnicodeEscapes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillmark::java {
namespace {

std::vector<std::string> Tokens(std::string_view text) {
    const TLexResult result = LexJava(text);
    EXPECT_TRUE(result.ok) << "fails at " << result.errorOffset;
    std::vector<std::string> tokens;
    for (const TToken& token : result.tokens) {
        if (token.kind != TTokenKind::End) {
            tokens.emplace_back(text.substr(token.start, token.end - token.start));
        }
    }
    return tokens;
}

TEST(Lexer, Tokens) {
    struct TCase {
        std::string_view text;
        std::vector<std::string> tokens;
    };
    const std::vector<TCase> cases = {
        // Every '>' is a token of its own, so that type arguments can close one by one.
        {"a>>>=b>=c", {"a", ">", ">", ">", "=", "b", ">", "=", "c"}},
        {"List<List<T>>", {"List", "<", "List", "<", "T", ">", ">"}},
        {"x->y::z...w<<=v", {"x", "->", "y", "::", "z", "...", "w", "<<=", "v"}},
        {"a<=b<<c==d!=e+=f++g&&h||i--j-=k*=l/=m^=n%=o&=p|=q:r..s",
         {"a",  "<=", "b",  "<<", "c",  "==", "d",  "!=", "e",  "+=", "f",  "++", "g",
          "&&", "h",  "||", "i",  "--", "j",  "-=", "k",  "*=", "l",  "/=", "m",  "^=",
          "n",  "%=", "o",  "&=", "p",  "|=", "q",  ":",  "r",  ".",  ".",  "s"}},
        {"f((a))[];", {"f", "(", "(", "a", ")", ")", "[", "]", ";"}},
        {"@ interface", {"@", "interface"}},
        {"1e+5 0x1p-3 0x1E+2 1_000L .5f 3.",
         {"1e+5", "0x1p-3", "0x1E", "+", "2", "1_000L", ".5f", "3."}},
        {R"("a\"b" '\'' "" '"')", {R"("a\"b")", R"('\'')", R"("")", R"('"')"}},
        {"\"\"\"\n  a \\\"\"\" \"\" b\n  \"\"\"x", {"\"\"\"\n  a \\\"\"\" \"\" b\n  \"\"\"", "x"}},
        // Bytes from 0x80 on belong to identifiers.
        {"\xc3\xa4x1 $_a", {"\xc3\xa4x1", "$_a"}},
        {"a/**/b/*/ c */d//e\nf", {"a", "b", "d", "f"}},
        // Untranslated escapes in a literal: a run of them ends wherever a byte needs a look.
        {R"("\u4e00\u4e01\uu4e02" '\u0041' "\u4e00\"\u4e01\\" "\u4e0\u00"x)",
         {R"("\u4e00\u4e01\uu4e02")", R"('\u0041')", R"("\u4e00\"\u4e01\\")", R"("\u4e0\u00")",
          "x"}},
        {R"("\ue"+'\u0041')", {R"("\ue")", "+", R"('\u0041')"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(Lexer, CommentsAndTheDocCommentOfEachToken) {
    const std::string_view text =
        "/**/ a /** d */ /* p */ b /***/ c /// m\n /// n\nd // o\n///p\ne";
    const TLexResult result = LexJava(text);
    ASSERT_TRUE(result.ok);
    std::vector<std::string> comments;
    for (const TComment& comment : result.comments) {
        comments.push_back(std::string(text.substr(comment.start, comment.end - comment.start)) +
                           (comment.doc ? " doc" : ""));
    }
    EXPECT_EQ(comments,
              (std::vector<std::string>{"/**/ doc", "/** d */ doc", "/* p */", "/***/ doc",
                                        "/// m\n /// n doc", "// o", "///p doc"}));
    std::vector<std::size_t> docs;
    for (const TToken& token : result.tokens) {
        docs.push_back(token.docComment);
    }
    EXPECT_EQ(docs, (std::vector<std::size_t>{0, 1, 3, 4, 6, kNoComment}));
}

// Each word or punctuation the reader looks for comes with its id, at the text's end and before
// more text; a text that differs from every word, if only in its length or case, comes with
// none.
TEST(Lexer, MarksTheWordsTheReaderLooksFor) {
    for (std::size_t id = 1; id < keywords::kWords.size(); ++id) {
        const std::string text(keywords::kWords[id]);
        for (const std::string_view after : {" ", " more words after it"}) {
            const TLexResult result = LexJava(text + std::string(after));
            ASSERT_EQ(result.tokens[0].end, text.size()) << text;
            EXPECT_EQ(result.tokens[0].word, id) << text;
        }
    }
    const std::string_view others =
        "classes Class clas _x $ nonsealed intx throwsx -> <= && -- 1 \"class\" '(' .5";
    for (const TToken& token : LexJava(others).tokens) {
        EXPECT_EQ(token.word, kNoWord) << others.substr(token.start, token.end - token.start);
    }
}

// Identifiers, whitespace and literals are passed over many bytes at a time: each byte value, at
// every offset of a run that spans several blocks of 16 bytes and ends at the text's end or
// before more text, continues the run exactly when its class says so.
TEST(Lexer, EveryByteContinuesARunOrEndsItAsItsClassSays) {
    constexpr std::size_t kRun = 40;
    for (const std::string_view after : {"", " z                    "}) {
        for (int c = 0; c < 256; ++c) {
            const auto byte = static_cast<unsigned char>(c);
            for (std::size_t at = 1; at <= kRun; ++at) {
                SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
                std::string identifier = "x" + std::string(kRun, 'a') + std::string(after);
                identifier[at] = static_cast<char>(byte);
                EXPECT_EQ(LexJava(identifier).tokens[0].end,
                          IsIdentifierPart(byte) ? kRun + 1 : at);

                std::string blanks = ";" + std::string(kRun, ' ') + "y" + std::string(after);
                blanks[at] = static_cast<char>(byte);
                const TLexResult result = LexJava(blanks);
                // The next token begins where the blanks end, or the error does; the
                // end-of-file mark ends the text.
                const std::size_t next = result.ok ? result.tokens[1].start : result.errorOffset;
                EXPECT_EQ(next, byte == 0x1A ? blanks.size() : IsWhitespace(byte) ? kRun + 1 : at);

                std::string literal = "\"" + std::string(kRun, 'a') + "\"" + std::string(after);
                literal[at] = static_cast<char>(byte);
                const TLexResult quoted = LexJava(literal);
                if (byte == '"') {
                    EXPECT_EQ(quoted.tokens[0].end, at + 1);
                } else if (IsLineEnd(byte) || (byte == '\\' && at == kRun)) {
                    EXPECT_FALSE(quoted.ok);
                } else {
                    EXPECT_EQ(quoted.tokens[0].end, kRun + 2);
                }
            }
        }
    }
}

// A text that is part of a larger buffer ends where it ends: no token runs on into the bytes
// after it, and a word cut short is not that word.
TEST(Lexer, TheTextsEndStopsTokensThatTheBytesAfterItContinue) {
    const std::string buffer =
        "classes class\tinterface AbstractStringBuilderOfAVeryLongName    \n\n        "
        "x>>>=y<<=z...w::v->u /** d */ \"s\" 'c' 12.5e+3 _ $\xc3\xa4"
        "b // c\nextends";
    for (std::size_t size = 0; size <= buffer.size(); ++size) {
        const std::string_view text = std::string_view(buffer).substr(0, size);
        SCOPED_TRACE(text);
        // Of its own size, so that a sanitizer sees any read past its end.
        const std::vector<char> alone(text.begin(), text.end());
        EXPECT_EQ(test::LexResultText(LexJava(text)),
                  test::LexResultText(LexJava(std::string_view(alone.data(), alone.size()))));
    }
}

// Asked for a token, the lexer lexes a few more, but never past an opening bracket: what follows
// one is left to be passed over by its bytes, up to a closing bracket that comes with its id.
TEST(Lexer, LexesAheadUpToAnOpeningBracketOnly) {
    TJavaLexer lexer("f(x) { a(b) } }", {});
    lexer.Token(0);
    EXPECT_EQ(lexer.Result().tokens.size(), 2u);
    lexer.Token(2);
    ASSERT_EQ(lexer.Result().tokens.size(), 5u);
    ASSERT_EQ(lexer.Result().tokens.back().word, TWord("{").id);
    std::size_t stop = 0;
    ASSERT_TRUE(lexer.SkipBracketed(stop));
    EXPECT_EQ(lexer.Token(5).start, 12u);
    EXPECT_EQ(lexer.Token(5).word, TWord("}").id);
}

// Lexing ahead stops after "import" and "package" too. At either, the most frequent shape of
// the rest of the declaration is read by its bytes up to a ";" that comes as the next token;
// any other shape is refused with nothing lexed, to be lexed token by token.
TEST(Lexer, ReadsTheMostFrequentShapeOfAnImportOrPackageByItsBytes) {
    struct TCase {
        std::string_view text;
        bool read;
    };
    const std::vector<TCase> cases = {
        {"import a.b; class", true},
        {"import static java.lang.Math.max;", true},
        {"import\tstatic\r\n a.B.* \n;", true},
        {"import staticx.y;", true},
        {"import $a._b.record.module9;", true},
        {"package a.b.c ;", true},
        {"package a;", true},
        // Refused: not Java, or Java of another shape.
        {"import static.x;", false},
        {"import static;", false},
        {"import a..b;", false},
        {"import a.;", false},
        {"import 1a;", false},
        {"import a.1;", false},
        {"import a.class;", false},
        {"import _;", false},
        {"import a.*.b;", false},
        {"import a.*=;", false},
        {"import a.*/**/;", false},
        {"import a", false},
        {"import a.b", false},
        {"import", false},
        {"import a .b;", false},
        {"import a. b;", false},
        {"import a.b /* c */;", false},
        {"import /** d */ a;", false},
        {"import \xc3\xa4.b;", false},
        {"import a\xc3\xa4;", false},
        {"import a\\u0062;", false},
        {"import a<b>;", false},
        {"package a.*;", false},
        {"package static a;", false},
        {"package a.b", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        TJavaLexer lexer(c.text, {});
        lexer.Token(0);
        ASSERT_EQ(lexer.Result().tokens.size(), 1u);
        TSpan name;
        const bool read =
            c.text.starts_with("import") ? lexer.SkipImport() : lexer.SkipPackage(name);
        EXPECT_EQ(read, c.read);
        if (!read) {
            EXPECT_EQ(lexer.Result().tokens.size(), 1u);
            continue;
        }
        ASSERT_EQ(lexer.Result().tokens.size(), 2u);
        EXPECT_EQ(lexer.Lexed(1).start, c.text.find(';'));
        EXPECT_EQ(lexer.Lexed(1).word, TWord(";").id);
        if (c.text.starts_with("package")) {
            const std::string_view dotted = c.text.substr(8, c.text.find_first_of(" ;", 8) - 8);
            EXPECT_EQ(c.text.substr(name.start, name.end - name.start), dotted);
        }
    }
}

// Escapes become their characters in UTF-8, and every offset of the translation maps back to
// the source: each byte of an escape's character to its backslash, the rest one to one.
TEST(EscapedSource, MapsEveryOffsetBackToTheSource) {
    const std::string source = R"(a\u0041b\uu00e9\u20ac\\u0041)";
    const TEscapedSource escaped(source);
    EXPECT_EQ(escaped.Text(), "aAb\xC3\xA9\xE2\x82\xAC\\\\u0041");
    const std::vector<std::size_t> expected = {0,  1,  7,  8,  8,  15, 15, 15,
                                               21, 22, 23, 24, 25, 26, 27, 28};
    for (std::size_t t = 0; t <= escaped.Text().size(); ++t) {
        EXPECT_EQ(escaped.SourceOffset(t), expected[t]) << t;
    }
    const TEscapedSource plain("no escapes");
    EXPECT_EQ(plain.SourceOffset(4), 4u);
}

// A backslash begins an escape only after an even number of backslashes of the source (one
// translated from an escape counts for none), and only with one 'u' or more and four hex digits.
TEST(EscapedSource, TranslatesOnlyWhatBeginsAnEscape) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {R"(\\u0041)", R"(\\u0041)"},
        {R"(\\\u0041)", R"(\\A)"},
        {R"(\u005c\u0041)", R"(\A)"},
        {R"(a\uuu0042\u0043c)", "aBCc"},
        {R"(\u004)", R"(\u004)"},
        {R"(\u00G1 \x \)", R"(\u00G1 \x \)"},
        {R"(x\\\)", R"(x\\\)"},
        {R"(\u0000\u007f\u0080\u07FF\u0800\uFFFF)",
         std::string_view("\0\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", 12)},
    };
    for (const auto& [source, text] : cases) {
        EXPECT_EQ(TEscapedSource(source).Text(), text) << source;
    }
}

} // namespace
} // namespace quillmark::java
