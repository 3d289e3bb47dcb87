// Byte classes of Java's lexical grammar, looked up in one constexpr table. Bytes from 0x80 on
// belong to identifiers: the source is read as bytes, never decoded. The ASCII controls that
// Java ignores inside an identifier (all but whitespace, from 0x00 to 0x1B, and 0x7F) belong
// to identifiers too, but begin none.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quillmark::java {

namespace characters {

enum : std::uint8_t {
    kBlank = 1 << 0,      // space, tab, form feed
    kLineEnd = 1 << 1,    // \n, \r
    kIdentStart = 1 << 2, // letters, '_', '$', bytes >= 0x80
    kDigit = 1 << 3,
    kIgnorable = 1 << 4, // controls an identifier may hold: 0x00-0x08, 0x0E-0x1B, 0x7F
    kOperator = 1 << 5,  // separators and operator bytes
};

constexpr std::array<std::uint8_t, 256> MakeTable() {
    std::array<std::uint8_t, 256> table{};
    table[' '] = table['\t'] = table['\f'] = kBlank;
    table['\n'] = table['\r'] = kLineEnd;
    for (int c = 'a'; c <= 'z'; ++c) {
        table[c] |= kIdentStart;
        table[c - 'a' + 'A'] |= kIdentStart;
    }
    table['_'] |= kIdentStart;
    table['$'] |= kIdentStart;
    for (int c = 0x80; c < 0x100; ++c) {
        table[c] |= kIdentStart;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[c] |= kDigit;
    }
    for (int c = 0x00; c <= 0x1B; ++c) {
        if (c < '\t' || c > '\r') {
            table[c] |= kIgnorable;
        }
    }
    table[0x7F] |= kIgnorable;
    for (unsigned char c : std::string_view("(){}[];,.@=><!~?:+-*/&|^%")) {
        table[c] |= kOperator;
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

constexpr bool Has(unsigned char c, std::uint8_t mask) {
    return (kTable[c] & mask) != 0;
}

} // namespace characters

constexpr bool IsBlank(unsigned char c) {
    return characters::Has(c, characters::kBlank);
}
constexpr bool IsLineEnd(unsigned char c) {
    return characters::Has(c, characters::kLineEnd);
}
constexpr bool IsWhitespace(unsigned char c) {
    return characters::Has(c, characters::kBlank | characters::kLineEnd);
}
constexpr bool IsIdentifierStart(unsigned char c) {
    return characters::Has(c, characters::kIdentStart);
}
constexpr bool IsIdentifierPart(unsigned char c) {
    return characters::Has(c,
                           characters::kIdentStart | characters::kDigit | characters::kIgnorable);
}
constexpr bool IsIgnorable(unsigned char c) {
    return characters::Has(c, characters::kIgnorable);
}
constexpr bool IsDigit(unsigned char c) {
    return characters::Has(c, characters::kDigit);
}
constexpr bool IsOperator(unsigned char c) {
    return characters::Has(c, characters::kOperator);
}

} // namespace quillmark::java
