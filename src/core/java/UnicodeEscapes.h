// Java translates \uXXXX escapes before it lexes, so an escape can form a quote, a comment's
// delimiter or a line end. TEscapedSource gives the lexer the translated text and maps every
// offset of it back to the source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::java {

// Whether an escape of the source stands for a character that a step passing over a literal or
// a comment looks at: a quote, a backslash or a line end, or a '*' or '/' next to another '*'
// or '/'. Any other escape reads as its character does inside a literal or comment.
bool HoldsEscapesReadInsideLiterals(std::string_view source);

class TEscapedSource {
public:
    // source must outlive this. Without an eligible escape, or when not asked to translate, the
    // text is the source itself.
    explicit TEscapedSource(std::string_view source, bool translate = true);

    // The source with each escape replaced by its character, encoded as UTF-8.
    std::string_view Text() const { return FText; }
    // The source offset of the byte at offset in Text(): a byte of a translated character maps
    // to the escape's first byte; Text().size() maps to the source's size.
    std::size_t SourceOffset(std::size_t offset) const {
        return FEscapes.empty() ? offset : EscapedSourceOffset(offset);
    }

private:
    // One translated escape: where its character lies in Text() and the escape in the source.
    struct TEscape {
        std::size_t textStart;
        std::size_t textEnd;
        std::size_t sourceStart;
        std::size_t sourceEnd;
    };

    std::size_t EscapedSourceOffset(std::size_t offset) const;
    void Translate(std::string_view source);
    // Writes the character as UTF-8; returns its length.
    static std::size_t PutUtf8(char* out, char32_t code);

    std::string_view FText;
    std::string FTranslated;
    // In text order; empty when the text is the source itself.
    std::vector<TEscape> FEscapes;
};

} // namespace quillmark::java
