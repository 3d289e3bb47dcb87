// The bytes a bracketed stretch passed over by its bytes must look at, found many at a time with
// the vector instructions the CPU has: chosen once at run time, with a scan through tables
// wherever none of them runs.
#pragma once

#include "core/java/JavaCharacters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmark::java::detail {

// Bytes that a bracketed stretch holds between the ones that need a look: whitespace,
// identifiers, numbers and operators other than brackets and '/'. The rest are brackets, quotes,
// '/', the controls an identifier may hold (seldom met, and Java only inside an identifier) and
// bytes that are not Java.
constexpr std::array<bool, 256> MakePlainTable() {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        table[byte] = IsWhitespace(byte) || (IsIdentifierPart(byte) && !IsIgnorable(byte)) ||
                      IsOperator(byte);
    }
    for (unsigned char c : std::string_view("(){}[]/")) {
        table[c] = false;
    }
    return table;
}

inline constexpr std::array<bool, 256> kPlain = MakePlainTable();

// How the bytes that need a look are found: eight at a time through tables, or 16 or 32 at a time
// by vector instructions.
enum class TByteScan : std::uint8_t { Scalar, Ssse3, Avx2 };

bool CanRun(TByteScan scan);
// The fastest scan this CPU runs, chosen on the first call.
TByteScan FastestByteScan();

// Bit i for a byte at offset + i of text that is not plain, for the 64 bytes from offset on
// (fewer at the end of the text); offset is below the text's size.
using TLookMask = std::uint64_t (*)(std::string_view text, std::size_t offset);
// Null for the scalar scan, which passes over plain bytes eight at a time instead.
TLookMask LookMaskOf(TByteScan scan);

} // namespace quillmark::java::detail
