// Java's lexical grammar over bytes: splits a text into identifiers (keywords included),
// literals and operators, passing over whitespace and comments and keeping where the comments
// lie. Every ">" is a token of its own (">>", ">>>", ">=" and ">>=" come as several adjacent
// tokens), so that a reader of type arguments can close them one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillmark::java {

enum class TTokenKind : std::uint8_t { Identifier, Literal, Operator, End };

inline constexpr std::size_t kNoComment = static_cast<std::size_t>(-1);

struct TToken {
    TTokenKind kind = TTokenKind::End;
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
    // "/** ... */" (not "/**/"), or a run of "///" lines when those are doc comments.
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

TLexResult LexJava(std::string_view text, const TLexOptions& options = {});

} // namespace quillmark::java
