// Java translates \uXXXX escapes before it lexes, so an escape can form a quote, a comment's
// delimiter or a line end. TEscapedSource gives the lexer the translated text and maps every
// offset of it back to the source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::java {

class TEscapedSource {
public:
    // source must outlive this. Without an eligible escape the text is the source itself.
    explicit TEscapedSource(std::string_view source);

    // The source with each escape replaced by its character, encoded as UTF-8.
    std::string_view Text() const { return FText; }
    // The source offset of the byte at offset in Text(); Text().size() maps to the source's size.
    std::size_t SourceOffset(std::size_t offset) const {
        return FMap.empty() ? offset : FMap[offset];
    }

private:
    void Translate(std::string_view source);
    void Append(char32_t code, std::size_t sourceOffset);

    std::string_view FText;
    std::string FTranslated;
    std::vector<std::size_t> FMap;
};

} // namespace quillmark::java
