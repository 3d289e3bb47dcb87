// Java's lexical grammar over bytes: splits a text into identifiers (keywords included),
// literals and operators, passing over whitespace and comments and keeping where the comments
// lie. Every ">" is a token of its own (">>", ">>>", ">=" and ">>=" come as several adjacent
// tokens), so that a reader of type arguments can close them one by one.
#pragma once

#include "core/java/ByteScan.h"
#include "core/java/JavaDeclarations.h"
#include "core/java/JavaKeywords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillmark::java {

enum class TTokenKind : std::uint8_t { Identifier, Literal, Operator, End };

inline constexpr std::size_t kNoComment = static_cast<std::size_t>(-1);

struct TToken {
    TTokenKind kind = TTokenKind::End;
    // Identifiers and operators: the id of the text when it is one of the words the reader
    // looks for. Others: kNoWord.
    TWordId word = kNoWord;
    // [start, end) in the lexed text.
    std::size_t start = 0;
    std::size_t end = 0;
    // Index in TLexResult::comments of the nearest doc comment between the previous token and
    // this one, or kNoComment.
    std::size_t docComment = kNoComment;
};

struct TComment {
    std::size_t start = 0;
    std::size_t end = 0;
    // "/** ... */" ("/**/" included), or a run of "///" lines when those are doc comments.
    bool doc = false;
};

struct TLexResult {
    bool ok = true;
    // When not ok: where the unterminated comment or literal, or the stray byte, begins.
    std::size_t errorOffset = 0;
    // Ends with one End token at the end of the text (also when not ok).
    std::vector<TToken> tokens;
    std::vector<TComment> comments;
};

struct TLexOptions {
    bool markdownDocComments = true;
};

// Lexes on demand: a reader asks for tokens as it goes (up to 64 more are lexed at a time, never
// past an opening bracket, "import" or "package") and may pass over a bracketed stretch whose
// tokens it does not need by its bytes alone, still honouring comments and literals, and read
// the most frequent shape of an import or package declaration by its bytes.
// Every byte is checked as the whole-text lexer checks it, so the first lexical error found is
// the same; Finish lexes whatever the reader left.
class TJavaLexer {
public:
    // scan is how SkipBracketed finds the bytes it looks at: the fastest this CPU runs unless a
    // test or a benchmark asks for another. room is a result whose vectors are taken over,
    // emptied, for the room they have: a reader of one file after another hands back each
    // TakeResult, so that tokens are written where the last file's were.
    TJavaLexer(std::string_view text, const TLexOptions& options,
               detail::TByteScan scan = detail::FastestByteScan(), TLexResult room = {});

    // The token at index, lexing up to it; past the End token (or after an error), the End
    // token. The reference lasts until the next call that lexes further.
    const TToken& Token(std::size_t index) {
        if (index >= FResult.tokens.size() && !FEnded) {
            LexUpTo(index);
        }
        return FResult.tokens[std::min(index, FResult.tokens.size() - 1)];
    }
    // A token lexed already: index is below Result().tokens.size().
    const TToken& Lexed(std::size_t index) const { return FResult.tokens[index]; }
    const std::vector<TComment>& Comments() const { return FResult.comments; }
    // With the last token an opening bracket: passes over the bytes up to the bracket that
    // matches it, which becomes the next token. False when the brackets do not match, with
    // stop where they fail (a closing bracket of another kind, or the innermost bracket left
    // open at the end); also false on a lexical error, which Result reports.
    bool SkipBracketed(std::size_t& stop);
    // With the last token "import": when the bytes after it are whitespace, optionally "static"
    // and whitespace, a dotted name of ASCII identifiers that are not reserved words,
    // optionally ".*", optional whitespace and ";", passes over them and the ";" becomes the
    // next token. False, with nothing lexed, for any other bytes (comments, whitespace inside
    // the name, bytes from 0x80 on, a backslash): the tokens are lexed one by one then.
    bool SkipImport();
    // The same with the last token "package", for whitespace, such a dotted name, optional
    // whitespace and ";"; name becomes the name's span of the text.
    bool SkipPackage(TSpan& name);
    // Lexes the rest of the text.
    void Finish();
    const TLexResult& Result() const { return FResult; }
    TLexResult TakeResult() { return std::move(FResult); }

private:
    unsigned char At(std::size_t offset) const {
        return offset < FText.size() ? static_cast<unsigned char>(FText[offset]) : 0;
    }
    bool StartsWith(std::size_t offset, std::string_view what) const {
        return FText.substr(offset, what.size()) == what;
    }
    void LexUpTo(std::size_t index);
    void End();
    bool Step();
    bool SlashStart();
    bool Fail(std::size_t offset);
    void Push(TTokenKind kind, std::size_t end);
    void PushWord(TTokenKind kind, std::size_t end, TWordId word);
    [[gnu::noinline]] void Grow();
    void AddComment(std::size_t end, bool doc);

    std::size_t LineEnd(std::size_t offset) const;
    void Whitespace();
    void LineComment();
    void MarkdownRun();
    std::size_t BlockCommentEnd() const;
    bool BlockComment();
    void Identifier();
    void Number();
    std::size_t PastUnicodeEscapes(std::size_t offset) const;
    std::size_t QuotedEnd(unsigned char quote) const;
    std::size_t TextBlockEnd() const;
    bool Literal(std::size_t end);
    void Operator();
    bool SkipNonBracket();
    template <class TLooks> bool SkipBracketedBy(TLooks looks, std::size_t& stop);
    std::size_t DottedNameEnd(std::size_t offset) const;
    bool PushSemicolon(std::size_t offset);

    std::string_view FText;
    TLexOptions FOptions;
    // Null for the scalar scan, which passes over plain bytes eight at a time.
    detail::TLookMask FLookMask;
    std::size_t FPos = 0;
    std::size_t FPendingDoc = kNoComment;
    bool FEnded = false;
    TLexResult FResult;
    // The open brackets of SkipBracketed, as offsets.
    std::vector<std::size_t> FOpen;
};

TLexResult LexJava(std::string_view text, const TLexOptions& options = {});

} // namespace quillmark::java
