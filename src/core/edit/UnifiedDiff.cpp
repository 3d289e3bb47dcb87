#include "core/edit/UnifiedDiff.h"

#include "core/text/Lines.h"

#include <algorithm>
#include <cstdint>

namespace quillmark {

namespace {

constexpr std::size_t kContext = 3;

// A run of whole lines [oldStart, oldEnd) of the input that the edits replace by a run of whole
// lines of the output, in byte offsets. Outside such runs the two texts are the same bytes, and
// an offset there is x in the input and x + shift in the output.
struct TChange {
    std::size_t oldStart = 0;
    std::size_t oldEnd = 0;
    std::int64_t shiftAtStart = 0;
    std::int64_t shiftAtEnd = 0;
};

std::size_t Shifted(std::size_t offset, std::int64_t shift) {
    return static_cast<std::size_t>(static_cast<std::int64_t>(offset) + shift);
}

bool AtLineStart(std::string_view text, std::size_t offset) {
    return offset == 0 || offset == text.size() || text[offset - 1] == '\n';
}

// The first offset at or after offset in the input that is a line start of both texts, given
// that the texts agree from offset on (shifted in the output).
std::size_t LineEndBoth(std::string_view input, std::string_view output, std::size_t offset,
                        std::int64_t shift) {
    if (AtLineStart(input, offset) && AtLineStart(output, Shifted(offset, shift))) {
        return offset;
    }
    const std::size_t lf = input.find('\n', offset);
    return lf == std::string_view::npos ? input.size() : lf + 1;
}

// The edits widened to whole lines of both texts; edits whose lines meet or overlap share one
// change.
std::vector<TChange> LineChanges(std::string_view input, std::string_view output,
                                 const std::vector<TByteEdit>& edits) {
    std::vector<TChange> changes;
    std::int64_t shift = 0;
    std::size_t i = 0;
    while (i < edits.size()) {
        TChange change;
        change.oldStart = LineStartAt(input, edits[i].start, "\n");
        change.shiftAtStart = shift;
        for (;;) {
            const TByteEdit& edit = edits[i];
            shift += static_cast<std::int64_t>(edit.text.size()) -
                     static_cast<std::int64_t>(edit.end - edit.start);
            change.oldEnd = std::max(change.oldEnd, LineEndBoth(input, output, edit.end, shift));
            ++i;
            const bool meets = i < edits.size() && edits[i].start <= change.oldEnd;
            if (!meets) {
                break;
            }
        }
        change.shiftAtEnd = shift;
        changes.push_back(change);
    }
    return changes;
}

// The line starts of a text cut at LF.
class TLines {
public:
    explicit TLines(std::string_view text) : FText(text) {
        for (std::size_t at = 0; at < text.size();) {
            FStarts.push_back(at);
            const std::size_t lf = text.find('\n', at);
            at = lf == std::string_view::npos ? text.size() : lf + 1;
        }
    }

    std::size_t Count() const { return FStarts.size(); }

    // The number of the line that starts at offset, a line start or the text's end.
    std::size_t IndexOf(std::size_t offset) const {
        return static_cast<std::size_t>(std::lower_bound(FStarts.begin(), FStarts.end(), offset) -
                                        FStarts.begin());
    }

    // Appends line index with its prefix, and the marker when it is a last line without LF.
    void AppendLine(std::string& diff, char prefix, std::size_t index) const {
        const std::size_t start = FStarts[index];
        const std::size_t end = index + 1 < FStarts.size() ? FStarts[index + 1] : FText.size();
        diff += prefix;
        diff.append(FText.substr(start, end - start));
        if (FText[end - 1] != '\n') {
            diff += "\n\\ No newline at end of file\n";
        }
    }

private:
    std::string_view FText;
    std::vector<std::size_t> FStarts;
};

// A change in line numbers (0-based, [start, end)) of both texts.
struct TLineChange {
    std::size_t oldStart;
    std::size_t oldEnd;
    std::size_t newStart;
    std::size_t newEnd;
};

// "start,count" of a hunk header, 1-based; the start of an empty range is the line before it.
std::string Range(std::size_t start, std::size_t count) {
    const std::size_t first = count == 0 ? start : start + 1;
    return count == 1 ? std::to_string(first) : std::to_string(first) + "," + std::to_string(count);
}

// One hunk: the changes [first, last] and the context around them.
void AppendHunk(std::string& diff, const TLines& oldLines, const TLines& newLines,
                const std::vector<TLineChange>& changes, std::size_t first, std::size_t last) {
    const std::size_t before = std::min(kContext, changes[first].oldStart);
    const std::size_t after = std::min(kContext, oldLines.Count() - changes[last].oldEnd);
    const std::size_t oldStart = changes[first].oldStart - before;
    const std::size_t newStart = changes[first].newStart - before;
    const std::size_t oldEnd = changes[last].oldEnd + after;
    const std::size_t newEnd = changes[last].newEnd + after;
    diff += "@@ -" + Range(oldStart, oldEnd - oldStart) + " +" +
            Range(newStart, newEnd - newStart) + " @@\n";
    std::size_t line = oldStart;
    for (std::size_t c = first; c <= last; ++c) {
        for (; line < changes[c].oldStart; ++line) {
            oldLines.AppendLine(diff, ' ', line);
        }
        for (; line < changes[c].oldEnd; ++line) {
            oldLines.AppendLine(diff, '-', line);
        }
        for (std::size_t added = changes[c].newStart; added < changes[c].newEnd; ++added) {
            newLines.AppendLine(diff, '+', added);
        }
    }
    for (; line < oldEnd; ++line) {
        oldLines.AppendLine(diff, ' ', line);
    }
}

char OctalDigit(unsigned value) {
    return static_cast<char>('0' + (value & 7U));
}

} // namespace

std::string QuoteDiffPath(std::string_view path) {
    const auto needsQuote = [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b >= 0x7F || c == '"' || c == '\\';
    };
    if (std::none_of(path.begin(), path.end(), needsQuote)) {
        return std::string(path);
    }
    constexpr std::string_view kNamed = "\a\b\t\n\v\f\r";
    constexpr std::string_view kNames = "abtnvfr";
    std::string quoted = "\"";
    for (const char c : path) {
        const std::size_t named = kNamed.find(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c != '\0' && named != std::string_view::npos) {
            quoted += '\\';
            quoted += kNames[named];
        } else if (needsQuote(c)) {
            const auto b = static_cast<unsigned char>(c);
            quoted += '\\';
            quoted += OctalDigit(b >> 6U);
            quoted += OctalDigit(b >> 3U);
            quoted += OctalDigit(b);
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

std::string UnifiedDiff(std::string_view rel, std::string_view input, std::string_view output,
                        const std::vector<TByteEdit>& edits) {
    if (input == output) {
        return {};
    }
    const TLines oldLines(input);
    const TLines newLines(output);
    std::vector<TLineChange> changes;
    for (const TChange& change : LineChanges(input, output, edits)) {
        const TLineChange lines{oldLines.IndexOf(change.oldStart), oldLines.IndexOf(change.oldEnd),
                                newLines.IndexOf(Shifted(change.oldStart, change.shiftAtStart)),
                                newLines.IndexOf(Shifted(change.oldEnd, change.shiftAtEnd))};
        // Changes that meet show as one: all their old lines, then all their new ones.
        if (!changes.empty() && changes.back().oldEnd == lines.oldStart) {
            changes.back().oldEnd = lines.oldEnd;
            changes.back().newEnd = lines.newEnd;
        } else {
            changes.push_back(lines);
        }
    }
    std::string diff = "--- " + QuoteDiffPath("a/" + std::string(rel)) + "\n+++ " +
                       QuoteDiffPath("b/" + std::string(rel)) + "\n";
    std::size_t first = 0;
    for (std::size_t c = 0; c < changes.size(); ++c) {
        const bool lastOfHunk =
            c + 1 == changes.size() || changes[c + 1].oldStart - changes[c].oldEnd > 2 * kContext;
        if (lastOfHunk) {
            AppendHunk(diff, oldLines, newLines, changes, first, c);
            first = c + 1;
        }
    }
    return diff;
}

} // namespace quillmark
