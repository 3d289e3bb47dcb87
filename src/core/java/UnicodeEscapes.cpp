#include "core/java/UnicodeEscapes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace quillmark::java {

namespace {

constexpr std::uint8_t kNotHex = 0x10;

// The value of each hex digit; kNotHex for other bytes.
constexpr std::array<std::uint8_t, 256> MakeHexValues() {
    std::array<std::uint8_t, 256> values{};
    for (int c = 0; c < 256; ++c) {
        values[c] = c >= '0' && c <= '9'   ? static_cast<std::uint8_t>(c - '0')
                    : c >= 'a' && c <= 'f' ? static_cast<std::uint8_t>(c - 'a' + 10)
                    : c >= 'A' && c <= 'F' ? static_cast<std::uint8_t>(c - 'A' + 10)
                                           : kNotHex;
    }
    return values;
}

constexpr std::array<std::uint8_t, 256> kHexValues = MakeHexValues();

// The escape at offset ("\\", one or more 'u', four hex digits): its length and its character,
// or a length of 0.
struct TEscapeAt {
    std::size_t length = 0;
    char32_t code = 0;
};

TEscapeAt EscapeAt(std::string_view source, std::size_t offset) {
    std::size_t end = offset + 1;
    while (end < source.size() && source[end] == 'u') {
        ++end;
    }
    if (end == offset + 1 || source.size() - end < 4) {
        return {};
    }
    unsigned code = 0;
    unsigned notHex = 0;
    for (std::size_t i = end; i < end + 4; ++i) {
        const std::uint8_t value = kHexValues[static_cast<unsigned char>(source[i])];
        notHex |= value;
        code = code * 16 + value;
    }
    if ((notHex & kNotHex) != 0) {
        return {};
    }
    return {end + 4 - offset, static_cast<char32_t>(code)};
}

// Calls found(offset, escape) for each escape of source in text order, as long as found
// returns true; returns whether it always did. A run of backslashes is looked at as one, since
// only its last can begin an escape: a backslash begins one only after an even number of
// backslashes.
template <class TFound> bool ForEachEscape(std::string_view source, TFound found) {
    for (std::size_t i = source.find('\\'); i != std::string_view::npos;) {
        std::size_t last = i;
        while (last + 1 < source.size() && source[last + 1] == '\\') {
            ++last;
        }
        const TEscapeAt escape = (last - i) % 2 == 0 ? EscapeAt(source, last) : TEscapeAt{};
        if (escape.length != 0 && !found(last, escape)) {
            return false;
        }
        // Escapes often come one right after another.
        const std::size_t next = last + std::max<std::size_t>(escape.length, 1);
        i = next < source.size() && source[next] == '\\' ? next : source.find('\\', next);
    }
    return true;
}

constexpr bool IsCommentDelimiterByte(char32_t code) {
    return code == '*' || code == '/';
}

// Whether a step that passes over a literal or a comment reads an escape of code as it reads
// the character: a quote or a backslash can end a literal, a line end either.
constexpr bool InertInLiterals(char32_t code) {
    return code != '"' && code != '\'' && code != '\\' && code != '\n' && code != '\r';
}

// Whether some offset from begin up to end - 3 holds "u00". A loop without branches over
// blocks of a fixed size, which the compiler turns into vector compares: the files it runs over
// are those with escapes, and whole tables of characters are written with them.
std::size_t FirstBlockWithU00(std::string_view source, std::size_t from) {
    constexpr std::size_t kBlock = 64;
    const auto* const data = reinterpret_cast<const unsigned char*>(source.data());
    for (; from + kBlock + 2 <= source.size(); from += kBlock) {
        // Bytes, not wider integers, so that each compare takes a whole vector of bytes.
        std::uint8_t hit = 0;
        for (std::size_t i = from; i < from + kBlock; ++i) {
            hit |= static_cast<std::uint8_t>((data[i] == 'u') & (data[i + 1] == '0') &
                                             (data[i + 2] == '0'));
        }
        if (hit != 0) {
            break;
        }
    }
    return from;
}

// At the last 'u' of "\\u00XY" (at, the 'u' before "00"): the offset of its backslash when the
// backslash begins an escape whose X and Y are hex digits, and the character in code; else npos.
std::size_t EscapeBefore(std::string_view source, std::size_t at, char32_t& code) {
    std::size_t backslash = at;
    while (backslash > 0 && source[backslash - 1] == 'u') {
        --backslash;
    }
    if (backslash == 0 || source[backslash - 1] != '\\' || source.size() - at < 5) {
        return std::string_view::npos;
    }
    --backslash;
    // It begins an escape after an even number of backslashes.
    std::size_t run = 1;
    while (run <= backslash && source[backslash - run] == '\\') {
        ++run;
    }
    const std::uint8_t high = kHexValues[static_cast<unsigned char>(source[at + 3])];
    const std::uint8_t low = kHexValues[static_cast<unsigned char>(source[at + 4])];
    if (run % 2 == 0 || ((high | low) & kNotHex) != 0) {
        return std::string_view::npos;
    }
    code = static_cast<char32_t>(high * 16 + low);
    return backslash;
}

} // namespace

// Every character that matters so is below 0x80, so only escapes "\\u00XY" need a look, found by
// their "u00". '*' and '/' matter only next to another '*' or '/' of the translated text, where
// they could close a comment or make it a doc comment ("/**", "///") or an empty one ("/**/").
bool HoldsEscapesReadInsideLiterals(std::string_view source) {
    const auto delimiterAt = [source](std::size_t offset) {
        return offset < source.size() && IsCommentDelimiterByte(source[offset]);
    };
    // The end of the last escape of '*' or '/'.
    std::size_t delimiterEnd = std::string_view::npos;
    for (std::size_t at = FirstBlockWithU00(source, 0); at + 2 < source.size();) {
        if (source[at] != 'u' || source[at + 1] != '0' || source[at + 2] != '0') {
            ++at;
            // Whole blocks at a time again once past the one that held the last "u00".
            if (at % 64 == 0) {
                at = FirstBlockWithU00(source, at);
            }
            continue;
        }
        char32_t code = 0;
        const std::size_t backslash = EscapeBefore(source, at, code);
        at += 3;
        if (backslash == std::string_view::npos) {
            continue;
        }
        if (!InertInLiterals(code)) {
            return true;
        }
        if (IsCommentDelimiterByte(code)) {
            const std::size_t end = at + 2;
            if (delimiterEnd == backslash || (backslash > 0 && delimiterAt(backslash - 1)) ||
                delimiterAt(end)) {
                return true;
            }
            delimiterEnd = end;
        }
    }
    return false;
}

TEscapedSource::TEscapedSource(std::string_view source, bool translate) : FText(source) {
    if (translate && source.find("\\u") != std::string_view::npos) {
        Translate(source);
    }
}

// Copies the bytes between escapes whole. The text is written in place: it is never longer than
// the source, as an escape of six bytes or more becomes a character of three at most.
void TEscapedSource::Translate(std::string_view source) {
    FTranslated.resize(source.size());
    char* const out = FTranslated.data();
    std::size_t size = 0;
    std::size_t copied = 0;
    ForEachEscape(source, [&](std::size_t at, const TEscapeAt& escape) {
        std::memcpy(out + size, source.data() + copied, at - copied);
        size += at - copied;
        const std::size_t textStart = size;
        size += PutUtf8(out + size, escape.code);
        copied = at + escape.length;
        FEscapes.push_back({textStart, size, at, copied});
        return true;
    });
    std::memcpy(out + size, source.data() + copied, source.size() - copied);
    size += source.size() - copied;
    FTranslated.resize(size);
    FText = FTranslated;
}

std::size_t TEscapedSource::EscapedSourceOffset(std::size_t offset) const {
    // The last escape whose character begins at or before offset.
    const auto after = std::upper_bound(
        FEscapes.begin(), FEscapes.end(), offset,
        [](std::size_t at, const TEscape& escape) { return at < escape.textStart; });
    if (after == FEscapes.begin()) {
        return offset;
    }
    const TEscape& escape = *(after - 1);
    return offset < escape.textEnd ? escape.sourceStart
                                   : escape.sourceEnd + (offset - escape.textEnd);
}

std::size_t TEscapedSource::PutUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
}

} // namespace quillmark::java
