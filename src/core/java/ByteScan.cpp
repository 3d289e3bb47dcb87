#include "core/java/ByteScan.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace quillmark::java::detail {

namespace {

// A byte needs a look when the entry of its low nibble in low and that of its high nibble in
// high share a bit: each high nibble whose bytes need a look at a set of low nibbles of its own
// gets a bit, set in the low entries of that set. Bytes from 0x80 on are all plain, so their
// high entries are 0, as pshufb makes the low entry of such a byte.
struct TNibbleTables {
    std::array<std::uint8_t, 16> low{};
    std::array<std::uint8_t, 16> high{};
    bool fits = true;
};

constexpr TNibbleTables MakeNibbleTables() {
    TNibbleTables tables;
    std::array<std::uint16_t, 16> lows{};
    for (int c = 0; c < 256; ++c) {
        if (!kPlain[c]) {
            lows[c >> 4] |= static_cast<std::uint16_t>(1u << (c & 15));
        }
    }
    int bits = 0;
    for (int high = 0; high < 16; ++high) {
        for (int before = 0; before < high && tables.high[high] == 0; ++before) {
            if (lows[before] == lows[high]) {
                tables.high[high] = tables.high[before];
            }
        }
        if (lows[high] == 0 || tables.high[high] != 0) {
            continue;
        }
        if (bits == 8) {
            tables.fits = false;
            break;
        }
        tables.high[high] = static_cast<std::uint8_t>(1u << bits++);
        for (int low = 0; low < 16; ++low) {
            if ((lows[high] >> low & 1) != 0) {
                tables.low[low] |= tables.high[high];
            }
        }
    }
    return tables;
}

constexpr TNibbleTables kNibbles = MakeNibbleTables();

constexpr bool NibblesTellEveryByte() {
    for (int c = 0; c < 256; ++c) {
        const int low = c < 0x80 ? kNibbles.low[c & 15] : 0;
        if (((low & kNibbles.high[c >> 4]) != 0) == kPlain[c]) {
            return false;
        }
    }
    return kNibbles.fits;
}

static_assert(NibblesTellEveryByte());
static_assert(kPlain[' ']);

#if defined(__x86_64__)

// The 64 bytes from offset on, or, at the end of the text, a copy of those left padded with
// spaces, which are plain: no load reaches past the text.
const unsigned char* Block(std::string_view text, std::size_t offset,
                           std::array<unsigned char, 64>& padded) {
    const auto* const data = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    const std::size_t left = text.size() - offset;
    if (left >= padded.size()) {
        return data;
    }
    padded.fill(' ');
    std::memcpy(padded.data(), data, left);
    return padded.data();
}

[[gnu::target("avx2")]] std::uint64_t Avx2Bits(const unsigned char* bytes) {
    const __m256i low = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.low.data())));
    const __m256i high = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.high.data())));
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi16(block, 4), _mm256_set1_epi8(15));
    const __m256i shared =
        _mm256_and_si256(_mm256_shuffle_epi8(low, block), _mm256_shuffle_epi8(high, highNibbles));
    const auto plain = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(shared, _mm256_setzero_si256())));
    return ~plain;
}

[[gnu::target("avx2")]] std::uint64_t Avx2LookMask(std::string_view text, std::size_t offset) {
    std::array<unsigned char, 64> padded;
    const unsigned char* const bytes = Block(text, offset, padded);
    return Avx2Bits(bytes) | Avx2Bits(bytes + 32) << 32;
}

[[gnu::target("ssse3")]] std::uint64_t Ssse3Bits(const unsigned char* bytes) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.low.data()));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kNibbles.high.data()));
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i highNibbles = _mm_and_si128(_mm_srli_epi16(block, 4), _mm_set1_epi8(15));
    const __m128i shared =
        _mm_and_si128(_mm_shuffle_epi8(low, block), _mm_shuffle_epi8(high, highNibbles));
    const auto plain =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(shared, _mm_setzero_si128())));
    return ~plain & 0xFFFF;
}

[[gnu::target("ssse3")]] std::uint64_t Ssse3LookMask(std::string_view text, std::size_t offset) {
    std::array<unsigned char, 64> padded;
    const unsigned char* const bytes = Block(text, offset, padded);
    return Ssse3Bits(bytes) | Ssse3Bits(bytes + 16) << 16 | Ssse3Bits(bytes + 32) << 32 |
           Ssse3Bits(bytes + 48) << 48;
}

#endif

} // namespace

bool CanRun(TByteScan scan) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (scan == TByteScan::Avx2) {
        return __builtin_cpu_supports("avx2");
    }
    if (scan == TByteScan::Ssse3) {
        return __builtin_cpu_supports("ssse3");
    }
#endif
    return scan == TByteScan::Scalar;
}

TByteScan FastestByteScan() {
    static const TByteScan fastest = CanRun(TByteScan::Avx2)    ? TByteScan::Avx2
                                     : CanRun(TByteScan::Ssse3) ? TByteScan::Ssse3
                                                                : TByteScan::Scalar;
    return fastest;
}

TLookMask LookMaskOf([[maybe_unused]] TByteScan scan) {
#if defined(__x86_64__)
    if (scan == TByteScan::Avx2) {
        return Avx2LookMask;
    }
    if (scan == TByteScan::Ssse3) {
        return Ssse3LookMask;
    }
#endif
    return nullptr;
}

} // namespace quillmark::java::detail
