#include "core/java/UnicodeEscapes.h"

#include "core/java/JavaCharacters.h"

namespace quillmark::java {

namespace {

int HexValue(unsigned char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

// The length of the escape at offset ("\\", one or more 'u', four hex digits), or 0.
std::size_t EscapeLength(std::string_view source, std::size_t offset) {
    std::size_t end = offset + 1;
    while (end < source.size() && source[end] == 'u') {
        ++end;
    }
    if (end == offset + 1 || source.size() - end < 4) {
        return 0;
    }
    for (std::size_t i = end; i < end + 4; ++i) {
        if (!IsHexDigit(static_cast<unsigned char>(source[i]))) {
            return 0;
        }
    }
    return end + 4 - offset;
}

} // namespace

TEscapedSource::TEscapedSource(std::string_view source) : FText(source) {
    if (source.find("\\u") != std::string_view::npos) {
        Translate(source);
    }
}

void TEscapedSource::Translate(std::string_view source) {
    FTranslated.reserve(source.size());
    FMap.reserve(source.size() + 1);
    // A backslash begins an escape only after an even number of backslashes of the source.
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < source.size();) {
        const char c = source[i];
        const std::size_t length = c == '\\' && backslashes % 2 == 0 ? EscapeLength(source, i) : 0;
        if (length == 0) {
            backslashes = c == '\\' ? backslashes + 1 : 0;
            FTranslated.push_back(c);
            FMap.push_back(i);
            ++i;
            continue;
        }
        char32_t code = 0;
        for (std::size_t d = i + length - 4; d < i + length; ++d) {
            code =
                code * 16 + static_cast<char32_t>(HexValue(static_cast<unsigned char>(source[d])));
        }
        Append(code, i);
        backslashes = 0;
        i += length;
    }
    FMap.push_back(source.size());
    FText = FTranslated;
}

void TEscapedSource::Append(char32_t code, std::size_t sourceOffset) {
    auto put = [&](unsigned value) {
        FTranslated.push_back(static_cast<char>(value));
        FMap.push_back(sourceOffset);
    };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

} // namespace quillmark::java
