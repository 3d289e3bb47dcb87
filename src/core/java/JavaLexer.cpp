#include "core/java/JavaLexer.h"

#include "core/java/ByteScan.h"
#include "core/java/JavaCharacters.h"
#include "core/text/Lines.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmark::java {

namespace {

// The length of the operator that begins with first and second (and third): ":: -> == != <=
// << <<= && || ++ -- ..." and the compound assignments "+= -= *= /= &= |= ^= %=". Every ">" is
// one byte long; so is most punctuation (";", ",", brackets).
constexpr std::size_t OperatorLength(unsigned char first, unsigned char second,
                                     unsigned char third) {
    switch (first) {
    case '<':
        return second == '<' ? (third == '=' ? 3 : 2) : second == '=' ? 2 : 1;
    case '.':
        return second == '.' && third == '.' ? 3 : 1;
    case ':':
        return second == ':' ? 2 : 1;
    case '-':
        return second == '>' || second == '-' || second == '=' ? 2 : 1;
    case '+':
    case '&':
    case '|':
        return second == first || second == '=' ? 2 : 1;
    case '=':
    case '!':
    case '*':
    case '/':
    case '^':
    case '%':
        return second == '=' ? 2 : 1;
    default:
        return 1;
    }
}

// Ctrl-Z, which ends the text where a token would begin (javac reads no further, whatever
// follows); inside an identifier, a control it ignores.
constexpr unsigned char kEndOfFileMark = 0x1A;

using detail::kPlain;

// For each of eight positions, bit i for a byte of the class at position i: the bits of eight
// bytes, each looked up in the table of its position, come together by OR alone.
using TEightBits = std::array<std::array<std::uint8_t, 256>, 8>;

template <class TClass> constexpr TEightBits MakeEightBits(TClass inClass) {
    TEightBits bits{};
    for (std::size_t i = 0; i < bits.size(); ++i) {
        for (std::size_t c = 0; c < 256; ++c) {
            bits[i][c] =
                inClass(static_cast<unsigned char>(c)) ? static_cast<std::uint8_t>(1u << i) : 0;
        }
    }
    return bits;
}

constexpr TEightBits kPlainBits = MakeEightBits([](unsigned char c) { return kPlain[c]; });
constexpr TEightBits kIdentifierBits = MakeEightBits(IsIdentifierPart);
constexpr TEightBits kWhitespaceBits = MakeEightBits(IsWhitespace);
// The bytes of a string or character literal that need no look: all but quotes, backslashes and
// line ends.
constexpr TEightBits kQuotedBits = MakeEightBits(
    [](unsigned char c) { return c != '"' && c != '\'' && c != '\\' && !IsLineEnd(c); });

// Past the bytes of a class from offset on, eight at a time: the first byte of eight that is not
// of it is found from their bits without a loop, so that a run of any length ends with one
// branch instead of one a byte.
std::size_t SpanOfBits(std::string_view text, std::size_t offset, const TEightBits& bits) {
    const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (; offset + 8 <= size; offset += 8) {
        unsigned in = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            in |= bits[i][data[offset + i]];
        }
        if (in != 0xFF) {
            return offset + static_cast<std::size_t>(std::countr_one(in));
        }
    }
    while (offset < size && bits[0][data[offset]] != 0) {
        ++offset;
    }
    return offset;
}

// The classes of bytes that most tokens and the gaps between them are runs of, each tested 16
// bytes at a time by vector instructions where the CPU has them (SSE2 is part of every x86-64):
// a run shorter than 16 bytes, as nearly all are, ends with one branch that is nearly always
// taken the same way. Bytes' tests are by signed compares, as SSE2 has no unsigned ones.
#if defined(__SSE2__)
// Each byte's lane all ones when the byte lies in [first, first + count).
__m128i InRange(__m128i bytes, unsigned char first, unsigned char count) {
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - first)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + count)));
}

__m128i IsByte(__m128i bytes, char byte) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
}
#endif

struct TIdentifierPart {
    static constexpr const TEightBits& kBits = kIdentifierBits;
#if defined(__SSE2__)
    // Letters of either case, digits, '_', '$', every byte from 0x80 on and the ignorable
    // controls.
    static __m128i Of(__m128i bytes) {
        const __m128i letter = InRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 26);
        const __m128i fromHigh = _mm_cmplt_epi8(bytes, _mm_setzero_si128());
        const __m128i marks = _mm_or_si128(IsByte(bytes, '_'), IsByte(bytes, '$'));
        const __m128i controls = _mm_or_si128(
            _mm_or_si128(InRange(bytes, 0x00, 9), InRange(bytes, 0x0E, 14)), IsByte(bytes, 0x7F));
        return _mm_or_si128(_mm_or_si128(_mm_or_si128(letter, InRange(bytes, '0', 10)),
                                         _mm_or_si128(fromHigh, marks)),
                            controls);
    }
#endif
};

struct TWhitespace {
    static constexpr const TEightBits& kBits = kWhitespaceBits;
#if defined(__SSE2__)
    // ' ' and '\t' to '\r' but for the vertical tab.
    static __m128i Of(__m128i bytes) {
        const __m128i controls = _mm_andnot_si128(IsByte(bytes, '\v'), InRange(bytes, '\t', 5));
        return _mm_or_si128(controls, IsByte(bytes, ' '));
    }
#endif
};

// The bytes of kQuotedBits.
struct TQuotedPlain {
    static constexpr const TEightBits& kBits = kQuotedBits;
#if defined(__SSE2__)
    static __m128i Of(__m128i bytes) {
        const __m128i quotes = _mm_or_si128(IsByte(bytes, '"'), IsByte(bytes, '\''));
        const __m128i ends = _mm_or_si128(IsByte(bytes, '\r'), IsByte(bytes, '\n'));
        return _mm_andnot_si128(_mm_or_si128(_mm_or_si128(quotes, ends), IsByte(bytes, '\\')),
                                _mm_set1_epi8(-1));
    }
#endif
};

// Past the bytes of TClass from offset on: 16 at a time while 16 are left, then through its
// tables.
template <class TClass> std::size_t SpanOf(std::string_view text, std::size_t offset) {
#if defined(__SSE2__)
    const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
    for (; offset + 16 <= text.size(); offset += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + offset));
        const auto outside = static_cast<unsigned>(~_mm_movemask_epi8(TClass::Of(bytes))) & 0xFFFF;
        if (outside != 0) {
            return offset + static_cast<std::size_t>(std::countr_zero(outside));
        }
    }
#endif
    return SpanOfBits(text, offset, TClass::kBits);
}

// The words zero-padded to 16 bytes, so that a token is compared with a word by a single vector
// comparison instead of a loop over its length.
constexpr std::array<std::array<char, 16>, keywords::kWords.size()> MakePaddedWords() {
    std::array<std::array<char, 16>, keywords::kWords.size()> padded{};
    for (std::size_t id = 0; id < padded.size(); ++id) {
        for (std::size_t i = 0; i < keywords::kWords[id].size(); ++i) {
            padded[id][i] = keywords::kWords[id][i];
        }
    }
    return padded;
}

alignas(16) constexpr std::array<std::array<char, 16>, keywords::kWords.size()> kPaddedWords =
    MakePaddedWords();
static_assert(keywords::kLongestWord < 16);

// 16 bytes of ones, then 16 of zeros: the 16 from 16 - n on keep the first n bytes of 16.
constexpr std::array<char, 32> MakeFirstBytes() {
    std::array<char, 32> bytes{};
    for (std::size_t i = 0; i < 16; ++i) {
        bytes[i] = static_cast<char>(0xFF);
    }
    return bytes;
}

constexpr std::array<char, 32> kFirstBytes = MakeFirstBytes();

// WordIdOf for the token [start, end) of text. Where the 16 bytes from start lie in the text, as
// they do for nearly every token, with no branch on the token's length or bytes: the bytes past
// the token are masked off.
inline TWordId WordIdIn(std::string_view text, std::size_t start, std::size_t end) {
    const std::string_view token(text.data() + start, end - start);
#if defined(__SSE2__)
    if (start + 16 <= text.size()) [[likely]] {
        const TWordId id = keywords::kSlots[keywords::SlotOf(token)];
        const std::size_t kept = std::min<std::size_t>(token.size(), 16);
        const __m128i bytes = _mm_and_si128(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(token.data())),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes.data() + 16 - kept)));
        const __m128i word =
            _mm_load_si128(reinterpret_cast<const __m128i*>(kPaddedWords[id].data()));
        const unsigned same =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, word)) == 0xFFFF) &
            static_cast<unsigned>(token.size() == keywords::kWords[id].size());
        return static_cast<TWordId>(id * same);
    }
#endif
    return WordIdOf(token);
}

// What the first byte of a token or comment tells of it.
enum class TStart : std::uint8_t {
    Other,
    Identifier,
    Digit,
    // '.', a number when a digit follows.
    Dot,
    // '/', a comment when '/' or '*' follows.
    Slash,
    Quote,
    Operator,
};

constexpr std::array<TStart, 256> MakeStarts() {
    std::array<TStart, 256> starts{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        starts[byte] = IsIdentifierStart(byte) ? TStart::Identifier
                       : IsDigit(byte)         ? TStart::Digit
                       : IsOperator(byte)      ? TStart::Operator
                                               : TStart::Other;
    }
    starts['.'] = TStart::Dot;
    starts['/'] = TStart::Slash;
    starts['"'] = starts['\''] = TStart::Quote;
    return starts;
}

constexpr std::array<TStart, 256> kStarts = MakeStarts();

// The words that lexing ahead stops after: an opening bracket, for SkipBracketed, and "import"
// and "package", for SkipImport and SkipPackage.
constexpr std::array<bool, keywords::kWords.size()> MakeLookaheadEnds() {
    std::array<bool, keywords::kWords.size()> ends{};
    for (std::string_view word : {"(", "[", "{", "import", "package"}) {
        ends[WordIdOf(word)] = true;
    }
    return ends;
}

constexpr std::array<bool, keywords::kWords.size()> kLookaheadEnds = MakeLookaheadEnds();

constexpr bool IsAsciiIdentifierStart(unsigned char c) {
    return c < 0x80 && IsIdentifierStart(c);
}

constexpr TEightBits kAsciiIdentifierBits = MakeEightBits(
    [](unsigned char c) { return c < 0x80 && IsIdentifierPart(c) && !IsIgnorable(c); });

// How a byte changes the depth of brackets: +1 for an opening bracket, -1 for a closing one.
constexpr std::array<std::int8_t, 256> MakeDepthSteps() {
    std::array<std::int8_t, 256> steps{};
    steps['('] = steps['['] = steps['{'] = 1;
    steps[')'] = steps[']'] = steps['}'] = -1;
    return steps;
}

constexpr std::array<std::int8_t, 256> kDepthSteps = MakeDepthSteps();

// The opening bracket that each closing one matches.
constexpr std::array<unsigned char, 256> MakeOpeners() {
    std::array<unsigned char, 256> openers{};
    openers[')'] = '(';
    openers[']'] = '[';
    openers['}'] = '{';
    return openers;
}

constexpr std::array<unsigned char, 256> kOpeners = MakeOpeners();

// 0xFF for a closing bracket, else 0.
constexpr std::array<unsigned char, 256> MakeClosings() {
    std::array<unsigned char, 256> closings{};
    for (int c = 0; c < 256; ++c) {
        closings[c] = kDepthSteps[c] < 0 ? 0xFF : 0;
    }
    return closings;
}

constexpr std::array<unsigned char, 256> kClosings = MakeClosings();

// The bytes of a bracketed stretch that need a look, in order: Next gives each once, From
// moves on to a later byte when a literal or comment was passed over.
// Through tables alone: each is found by passing over plain bytes eight at a time.
class TSpannedLooks {
public:
    TSpannedLooks(std::string_view text, std::size_t from) : FText(text), FFrom(from) {}

    // The next byte that needs a look, or the end of the text.
    std::size_t Next() {
        const std::size_t look = SpanOfBits(FText, FFrom, kPlainBits);
        FFrom = look + 1;
        return look;
    }
    void From(std::size_t from) { FFrom = from; }

private:
    std::string_view FText;
    std::size_t FFrom;
};

// From the bits of 64 bytes at a time: the next byte is the lowest bit left, and the bits are
// only looked up again past those 64 bytes, after the last of them or after a literal or comment
// that ends beyond them.
class TMaskedLooks {
public:
    TMaskedLooks(std::string_view text, std::size_t from, detail::TLookMask lookMask)
        : FText(text), FLookMask(lookMask) {
        Load(from);
    }

    std::size_t Next() {
        while (FBits == 0) {
            FBase += kBlock;
            if (FBase >= FText.size()) {
                return FText.size();
            }
            FBits = FLookMask(FText, FBase);
        }
        const std::size_t look = FBase + static_cast<std::size_t>(std::countr_zero(FBits));
        FBits &= FBits - 1;
        return look;
    }
    // from is not below the byte Next gave last.
    void From(std::size_t from) {
        if (from - FBase < kBlock) {
            FBits &= ~std::uint64_t{0} << (from - FBase);
        } else {
            Load(from);
        }
    }

private:
    static constexpr std::size_t kBlock = 64;

    void Load(std::size_t from) {
        FBase = from;
        FBits = from < FText.size() ? FLookMask(FText, from) : 0;
    }

    std::string_view FText;
    detail::TLookMask FLookMask;
    // Bit i for the byte at FBase + i that needs a look and was not given yet.
    std::size_t FBase = 0;
    std::uint64_t FBits = 0;
};

} // namespace

TJavaLexer::TJavaLexer(std::string_view text, const TLexOptions& options, detail::TByteScan scan,
                       TLexResult room)
    : FText(text), FOptions(options), FLookMask(detail::LookMaskOf(scan)) {
    FResult.tokens = std::move(room.tokens);
    FResult.comments = std::move(room.comments);
    FResult.tokens.clear();
    FResult.comments.clear();
    // Bodies are mostly passed over by their bytes: a token for every 24 bytes is plenty.
    FResult.tokens.reserve(text.size() / 24 + 16);
}

// Lexes up to index, then on up to an opening bracket, "import" or "package", or for at most
// kFurther tokens: a reader asks for the next tokens soon, and the bytes after those are left for
// SkipBracketed, SkipImport and SkipPackage to pass over. Outside bodies such a token seldom
// lies further, so that the stretch between two of them is mostly lexed in one call.
void TJavaLexer::LexUpTo(std::size_t index) {
    constexpr std::size_t kFurther = 64;
    const std::size_t until = index + std::min(kFurther, static_cast<std::size_t>(-1) - index);
    while (!FEnded &&
           (FResult.tokens.size() <= index ||
            (FResult.tokens.size() <= until && !kLookaheadEnds[FResult.tokens.back().word]))) {
        Whitespace();
        if (FPos >= FText.size() || !Step()) {
            End();
        }
    }
}

void TJavaLexer::Finish() {
    LexUpTo(static_cast<std::size_t>(-1));
}

void TJavaLexer::End() {
    FPos = FText.size();
    Push(TTokenKind::End, FText.size());
    FEnded = true;
}

// Reads one token or comment at a byte that is not whitespace; false on an error or at the
// end-of-file mark. The first
// byte tells which, by one look in a table; identifiers and operators, the most frequent, are
// told apart first, with conditional branches rather than a jump through a table.
bool TJavaLexer::Step() {
    const unsigned char c = At(FPos);
    const TStart start = kStarts[c];
    if (start == TStart::Identifier) {
        Identifier();
    } else if (start == TStart::Operator) {
        Operator();
    } else if (start == TStart::Slash) {
        return SlashStart();
    } else if (start == TStart::Digit || (start == TStart::Dot && IsDigit(At(FPos + 1)))) {
        Number();
    } else if (start == TStart::Dot) {
        Operator();
    } else if (start == TStart::Quote) {
        return Literal(c == '"' && StartsWith(FPos, "\"\"\"") ? TextBlockEnd() : QuotedEnd(c));
    } else if (c == kEndOfFileMark) {
        return false;
    } else {
        return Fail(FPos);
    }
    return true;
}

// A comment, or the operator "/" or "/=".
bool TJavaLexer::SlashStart() {
    const unsigned char next = At(FPos + 1);
    if (next == '/') {
        LineComment();
    } else if (next == '*') {
        return BlockComment();
    } else {
        Operator();
    }
    return true;
}

bool TJavaLexer::Fail(std::size_t offset) {
    FResult.ok = false;
    FResult.errorOffset = offset;
    return false;
}

// An identifier or operator comes with the id of its text.
void TJavaLexer::Push(TTokenKind kind, std::size_t end) {
    PushWord(kind, end,
             kind == TTokenKind::Identifier || kind == TTokenKind::Operator
                 ? WordIdIn(FText, FPos, end)
                 : kNoWord);
}

inline void TJavaLexer::PushWord(TTokenKind kind, std::size_t end, TWordId word) {
    if (FResult.tokens.size() == FResult.tokens.capacity()) [[unlikely]] {
        Grow();
    }
    FResult.tokens.push_back({kind, word, FPos, end, FPendingDoc});
    FPendingDoc = kNoComment;
    FPos = end;
}

// Out of the way of Push, which runs for every token.
void TJavaLexer::Grow() {
    FResult.tokens.reserve(2 * FResult.tokens.capacity());
}

void TJavaLexer::AddComment(std::size_t end, bool doc) {
    if (doc) {
        FPendingDoc = FResult.comments.size();
    }
    FResult.comments.push_back({FPos, end, doc});
    FPos = end;
}

// The first CR or LF from offset, or the end of the text.
std::size_t TJavaLexer::LineEnd(std::size_t offset) const {
    return LineEndFrom(FText, offset);
}

// Most tokens follow the one before with no whitespace or a single blank between them.
void TJavaLexer::Whitespace() {
    if (!IsWhitespace(At(FPos))) {
        return;
    }
    if (At(FPos) == ' ' && !IsWhitespace(At(FPos + 1))) {
        ++FPos;
        return;
    }
    FPos = SpanOf<TWhitespace>(FText, FPos);
}

void TJavaLexer::LineComment() {
    if (FOptions.markdownDocComments && At(FPos + 2) == '/') {
        MarkdownRun();
        return;
    }
    AddComment(LineEnd(FPos), false);
}

// A "///" comment and the lines right after it whose first non-blank is "///" make one doc
// comment, as javac reads them: the first may follow code on its line.
void TJavaLexer::MarkdownRun() {
    std::size_t end = LineEnd(FPos);
    while (end < FText.size()) {
        std::size_t next = end + (StartsWith(end, "\r\n") ? 2 : 1);
        while (IsBlank(At(next))) {
            ++next;
        }
        if (!StartsWith(next, "///")) {
            break;
        }
        end = LineEnd(next);
    }
    AddComment(end, true);
}

// Past the first "*/" after the "/*" at the cursor, or npos: sought by its '/', since a doc
// comment holds a '*' on nearly every line and a '/' seldom.
std::size_t TJavaLexer::BlockCommentEnd() const {
    for (std::size_t slash = FPos + 3; slash < FText.size(); ++slash) {
        slash = FText.find('/', slash);
        if (slash == std::string_view::npos) {
            break;
        }
        if (FText[slash - 1] == '*') {
            return slash + 1;
        }
    }
    return std::string_view::npos;
}

bool TJavaLexer::BlockComment() {
    const std::size_t end = BlockCommentEnd();
    if (end == std::string_view::npos) {
        return Fail(FPos);
    }
    // "/**/" is a doc comment too, an empty one, as javac reads it.
    AddComment(end, At(FPos + 2) == '*');
    return true;
}

void TJavaLexer::Identifier() {
    const std::size_t end = SpanOf<TIdentifierPart>(FText, FPos + 1);
    PushWord(TTokenKind::Identifier, end, WordIdIn(FText, FPos, end));
}

// Digits, letters, '_' and '.', and a sign right after an exponent's letter (e or E in a
// decimal number, p or P in a hexadecimal one).
void TJavaLexer::Number() {
    const bool hex = At(FPos) == '0' && (At(FPos + 1) | 0x20) == 'x';
    std::size_t end = FPos;
    for (;;) {
        const unsigned char c = At(end);
        if ((IsIdentifierStart(c) || IsDigit(c)) && c < 0x80) {
            ++end;
        } else if (c == '.') {
            ++end;
        } else if ((c == '+' || c == '-') && end > FPos &&
                   (At(end - 1) | 0x20) == (hex ? 'p' : 'e')) {
            ++end;
        } else {
            break;
        }
    }
    Push(TTokenKind::Literal, end);
}

// At the byte after a backslash in a literal: past a run of "uXXXX\\uXXXX..." that ends with
// another "uXXXX", as an untranslated table of characters holds, to the last 'u'. Each 'u' is
// the byte its backslash escapes, and the four bytes after it need no look: the run is passed
// over as the byte-by-byte walk would pass it, with one step for each escape.
std::size_t TJavaLexer::PastUnicodeEscapes(std::size_t offset) const {
    const auto* const data = reinterpret_cast<const unsigned char*>(FText.data());
    while (offset + 7 <= FText.size() && data[offset] == 'u' && data[offset + 5] == '\\' &&
           data[offset + 6] == 'u' &&
           (kQuotedBits[0][data[offset + 1]] | kQuotedBits[1][data[offset + 2]] |
            kQuotedBits[2][data[offset + 3]] | kQuotedBits[3][data[offset + 4]]) == 0x0F) {
        offset += 6;
    }
    return offset;
}

// Past a string or character literal, or npos: a backslash escapes the next byte; a line end
// before the closing quote is an error.
std::size_t TJavaLexer::QuotedEnd(unsigned char quote) const {
    for (std::size_t i = SpanOf<TQuotedPlain>(FText, FPos + 1); i < FText.size();
         i = SpanOf<TQuotedPlain>(FText, i + 1)) {
        const unsigned char c = At(i);
        if (IsLineEnd(c)) {
            break;
        }
        if (c == '\\') {
            if (IsLineEnd(At(i + 1))) {
                break;
            }
            ++i;
            i = PastUnicodeEscapes(i);
        } else if (c == quote) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Past `"""`, blanks, a line end, then up to the first `"""` that no backslash escapes, or npos.
std::size_t TJavaLexer::TextBlockEnd() const {
    std::size_t i = FPos + 3;
    while (IsBlank(At(i))) {
        ++i;
    }
    if (!IsLineEnd(At(i))) {
        return std::string_view::npos;
    }
    for (; i < FText.size(); ++i) {
        if (At(i) == '\\') {
            ++i;
        } else if (StartsWith(i, "\"\"\"")) {
            return i + 3;
        }
    }
    return std::string_view::npos;
}

bool TJavaLexer::Literal(std::size_t end) {
    if (end == std::string_view::npos) {
        return Fail(FPos);
    }
    Push(TTokenKind::Literal, end);
    return true;
}

// Most operators are one byte long, as the second byte tells: only '=', '>' or the first byte
// again may make an operator longer.
void TJavaLexer::Operator() {
    const unsigned char first = At(FPos);
    const unsigned char second = At(FPos + 1);
    if (second != '=' && second != '>' && second != first) [[likely]] {
        PushWord(TTokenKind::Operator, FPos + 1, keywords::kOneByteWords[first]);
        return;
    }
    Push(TTokenKind::Operator, FPos + OperatorLength(first, second, At(FPos + 2)));
}

// At the byte after an opening bracket: up to the bracket that matches it, by bytes. Only
// brackets, comments, literals and bytes that are not Java need a look: with vector
// instructions, they are found from the bits of 64 bytes at a time, else eight plain bytes are
// passed over at a time.
bool TJavaLexer::SkipBracketed(std::size_t& stop) {
    if (FLookMask != nullptr) {
        return SkipBracketedBy(TMaskedLooks(FText, FPos, FLookMask), stop);
    }
    return SkipBracketedBy(TSpannedLooks(FText, FPos), stop);
}

// looks gives the bytes that need a look. An opening and a closing bracket take the same steps,
// without a branch between them: the innermost open bracket is compared with the opener of
// either and the difference kept for a closing one only, and the bracket's offset is written
// above the open ones either way and kept only by an opening one.
template <class TLooks> bool TJavaLexer::SkipBracketedBy(TLooks looks, std::size_t& stop) {
    const auto* const data = reinterpret_cast<const unsigned char*>(FText.data());
    const std::size_t size = FText.size();
    // open[0, depth): the offsets of the open brackets, the outermost first; room of them fit.
    std::size_t room = std::max<std::size_t>(FOpen.size(), 16);
    FOpen.resize(room);
    std::size_t* open = FOpen.data();
    std::size_t depth = 1;
    open[0] = FResult.tokens.back().start;
    for (;;) {
        const std::size_t look = looks.Next();
        FPos = look;
        if (look == size) {
            stop = open[depth - 1];
            End();
            return false;
        }
        const unsigned char c = data[look];
        const int step = kDepthSteps[c];
        if (step == 0) {
            if (!SkipNonBracket()) {
                stop = FPos;
                End();
                return false;
            }
            looks.From(FPos);
            continue;
        }
        if (((data[open[depth - 1]] ^ kOpeners[c]) & kClosings[c]) != 0) {
            // Finish lexes on from the closing bracket.
            stop = look;
            return false;
        }
        open[depth] = look;
        depth += static_cast<std::size_t>(step);
        if (depth == 0) {
            Push(TTokenKind::Operator, look + 1);
            return true;
        }
        if (depth == room) {
            room *= 2;
            FOpen.resize(room);
            open = FOpen.data();
        }
    }
}

// Passes over a comment, a literal, a '/' or a control that an identifier holds, as Step reads
// them, without keeping a token or comment; false on an error (the end-of-file mark included:
// the text ends there, inside the brackets).
bool TJavaLexer::SkipNonBracket() {
    const unsigned char c = At(FPos);
    const unsigned char next = At(FPos + 1);
    std::size_t end = FPos + 1;
    if (c == '/' && next == '/') {
        end = LineEnd(FPos);
    } else if (c == '/' && next == '*') {
        end = BlockCommentEnd();
    } else if (c == '"' && StartsWith(FPos, "\"\"\"")) {
        end = TextBlockEnd();
    } else if (c == '"' || c == '\'') {
        end = QuotedEnd(c);
    } else if (c != '/' && !(IsIgnorable(c) && FPos > 0 && IsIdentifierPart(At(FPos - 1)))) {
        return Fail(FPos);
    }
    if (end == std::string_view::npos) {
        return Fail(FPos);
    }
    FPos = end;
    return true;
}

bool TJavaLexer::SkipImport() {
    std::size_t name = SpanOf<TWhitespace>(FText, FPos);
    if (StartsWith(name, "static") && IsWhitespace(At(name + 6))) {
        name = SpanOf<TWhitespace>(FText, name + 6);
    }
    std::size_t end = DottedNameEnd(name);
    if (end == std::string_view::npos) {
        return false;
    }
    if (At(end) == '.' && At(end + 1) == '*') {
        end += 2;
    }
    return PushSemicolon(end);
}

bool TJavaLexer::SkipPackage(TSpan& name) {
    const std::size_t start = SpanOf<TWhitespace>(FText, FPos);
    const std::size_t end = DottedNameEnd(start);
    if (end == std::string_view::npos || !PushSemicolon(end)) {
        return false;
    }
    name = {start, end};
    return true;
}

// From offset: past ASCII identifiers joined by single dots, none of them a reserved word, up to
// the first byte that does not continue them (a dot without an identifier right after it
// included); npos when no identifier begins at offset or one of them is a reserved word.
std::size_t TJavaLexer::DottedNameEnd(std::size_t offset) const {
    for (;;) {
        if (!IsAsciiIdentifierStart(At(offset))) {
            return std::string_view::npos;
        }
        const std::size_t end = SpanOfBits(FText, offset + 1, kAsciiIdentifierBits);
        if (IsReservedWord(WordIdOf(FText.substr(offset, end - offset)))) {
            return std::string_view::npos;
        }
        if (At(end) != '.' || !IsAsciiIdentifierStart(At(end + 1))) {
            return end;
        }
        offset = end + 1;
    }
}

// Past optional whitespace from offset, a ";" becomes the next token; false, with nothing
// lexed, at any other byte.
bool TJavaLexer::PushSemicolon(std::size_t offset) {
    const std::size_t semicolon = SpanOf<TWhitespace>(FText, offset);
    if (At(semicolon) != ';') {
        return false;
    }
    FPos = semicolon;
    Push(TTokenKind::Operator, semicolon + 1);
    return true;
}

TLexResult LexJava(std::string_view text, const TLexOptions& options) {
    TJavaLexer lexer(text, options);
    lexer.Finish();
    return lexer.TakeResult();
}

} // namespace quillmark::java
