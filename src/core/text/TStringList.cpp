#include "core/text/TStringList.h"

#include "core/text/Lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quillmark {

namespace {

// Counts what the split has to change to bring text into joined form.
struct TLineEndCensus {
    std::size_t loneEnds = 0;  // lone CR or lone LF, each of which becomes CR LF
    bool openLastLine = false; // the last line has no line end of its own

    bool Joined() const { return loneEnds == 0 && !openLastLine; }
};

// The lone line ends are the CRs not followed by an LF and the LFs not preceded by a CR. At each
// pair of neighbouring bytes, a CR in front or an LF behind, but not both, marks one of them;
// an LF first or a CR last in the text marks one more. The loop has no branches and counts in
// blocks small enough for a 32-bit counter, so that the compiler vectorises it: every text that
// is loaded or set passes through here, most of them already in joined form.
std::size_t CountLoneEnds(std::string_view text) {
    const std::size_t n = text.size();
    if (n == 0) {
        return 0;
    }
    std::size_t lone =
        static_cast<std::size_t>(text[0] == '\n') + static_cast<std::size_t>(text[n - 1] == '\r');
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    for (std::size_t begin = 0; begin + 1 < n; begin += kBlock) {
        const std::size_t end = std::min(n - 1, begin + kBlock);
        std::uint32_t inBlock = 0;
        for (std::size_t i = begin; i < end; ++i) {
            inBlock += static_cast<std::uint32_t>((text[i] == '\r') != (text[i + 1] == '\n'));
        }
        lone += inBlock;
    }
    return lone;
}

TLineEndCensus TakeCensus(std::string_view text) {
    TLineEndCensus census;
    census.loneEnds = CountLoneEnds(text);
    census.openLastLine = !text.empty() && text.back() != '\r' && text.back() != '\n';
    return census;
}

// Joins the lines of a text without CR, which end at each LF, with CR LF. memchr finds the
// line ends much faster than a byte-at-a-time test for two values.
void RejoinLineFeedLines(std::string_view text, std::string& joined) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* lineEnd = lf == nullptr ? end : static_cast<const char*>(lf);
        joined.append(p, static_cast<std::size_t>(lineEnd - p));
        joined.append(kCrLf);
        p = lineEnd + 1;
    }
}

// Splits text into lines at CR LF, lone CR and lone LF, and joins them again with CR LF.
std::string Rejoin(std::string_view text, const TLineEndCensus& census) {
    std::string joined;
    joined.reserve(text.size() + census.loneEnds + (census.openLastLine ? kCrLf.size() : 0));
    if (text.find('\r') == std::string_view::npos) {
        RejoinLineFeedLines(text, joined);
        return joined;
    }
    const std::size_t n = text.size();
    std::size_t pos = 0;
    while (pos < n) {
        const std::size_t end = LineEndFrom(text, pos);
        joined.append(text.substr(pos, end - pos));
        joined.append(kCrLf);
        pos = PastLineEnd(text, end);
    }
    return joined;
}

} // namespace

void TStringList::Clear() {
    FText.clear();
    FEnds.clear();
    FIndexed = true;
}

void TStringList::Add(std::string_view line) {
    EnsureIndex();
    FText.append(line);
    FEnds.push_back(FText.size());
    FText.append(kCrLf);
}

std::size_t TStringList::Count() const {
    EnsureIndex();
    return FEnds.size();
}

std::string_view TStringList::Strings(std::size_t index) const {
    EnsureIndex();
    const std::size_t begin = index == 0 ? 0 : FEnds[index - 1] + kCrLf.size();
    return std::string_view(FText).substr(begin, FEnds[index] - begin);
}

void TStringList::SetText(std::string text) {
    const TLineEndCensus census = TakeCensus(text);
    if (census.Joined()) {
        FText = std::move(text);
    } else {
        std::string joined = Rejoin(text, census);
        text.clear();
        text.shrink_to_fit();
        FText = std::move(joined);
    }
    FEnds.clear();
    FIndexed = false;
}

std::string TStringList::TakeText() {
    std::string text = std::move(FText);
    Clear();
    return text;
}

void TStringList::EnsureIndex() const {
    if (FIndexed) {
        return;
    }
    // Only lines that came from a split are unindexed, and those hold no CR: every CR in the
    // text is the start of a CR LF that ends a line.
    FEnds.clear();
    const char* const begin = FText.data();
    const char* const end = begin + FText.size();
    for (const char* p = begin; p < end;) {
        const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
        if (cr == nullptr) {
            break;
        }
        const char* at = static_cast<const char*>(cr);
        FEnds.push_back(static_cast<std::size_t>(at - begin));
        p = at + kCrLf.size();
    }
    FIndexed = true;
}

} // namespace quillmark
