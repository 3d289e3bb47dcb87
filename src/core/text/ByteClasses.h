// Classes of single bytes, as the passes, the lexers and the option checks read them: one table
// built at compile time, a few bits a byte.
#pragma once

#include <array>
#include <cstdint>

namespace quillmark {

namespace byte_class {
constexpr std::uint8_t kBlank = 1;     // tab, LF, CR, space
constexpr std::uint8_t kLineEnd = 2;   // CR, LF
constexpr std::uint8_t kDigit = 4;     // 0 to 9
constexpr std::uint8_t kNameStart = 8; // ASCII letters, "_", "$" and every byte from 0x80 on
} // namespace byte_class

constexpr std::array<std::uint8_t, 256> MakeByteClasses() {
    std::array<std::uint8_t, 256> table{};
    for (const unsigned char c : {'\t', '\n', '\r', ' '}) {
        table[c] |= byte_class::kBlank;
    }
    table['\r'] |= byte_class::kLineEnd;
    table['\n'] |= byte_class::kLineEnd;
    for (unsigned c = '0'; c <= '9'; ++c) {
        table[c] |= byte_class::kDigit;
    }
    for (unsigned c = 0; c < 26; ++c) {
        table['a' + c] |= byte_class::kNameStart;
        table['A' + c] |= byte_class::kNameStart;
    }
    table['_'] |= byte_class::kNameStart;
    table['$'] |= byte_class::kNameStart;
    // The text is never decoded: every byte of a multi-byte character counts as a letter.
    for (unsigned c = 0x80; c < 0x100; ++c) {
        table[c] |= byte_class::kNameStart;
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> kByteClasses = MakeByteClasses();

constexpr bool HasByteClass(char c, std::uint8_t classes) {
    return (kByteClasses[static_cast<unsigned char>(c)] & classes) != 0;
}

constexpr bool IsBlank(char c) {
    return HasByteClass(c, byte_class::kBlank);
}

constexpr bool IsLineEnd(char c) {
    return HasByteClass(c, byte_class::kLineEnd);
}

constexpr bool IsDigit(char c) {
    return HasByteClass(c, byte_class::kDigit);
}

// A byte that may begin a Java name.
constexpr bool IsNameStart(char c) {
    return HasByteClass(c, byte_class::kNameStart);
}

// A byte that may continue a Java name.
constexpr bool IsNamePart(char c) {
    return HasByteClass(c, byte_class::kNameStart | byte_class::kDigit);
}

} // namespace quillmark
