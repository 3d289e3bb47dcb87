#include "core/edit/LineEnds.h"

#include "core/text/TStringList.h"

#include <cassert>

namespace quillmark {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The 0-based index of the CR or LF that ends the line starting at from, or the text's size.
std::size_t LineEndOf(std::string_view text, std::size_t from) {
    const std::size_t at = text.find_first_of(kCrLf, from);
    return at == std::string_view::npos ? text.size() : at;
}

// Just past the line end at lineEnd, by the split's rules: a CR, then an LF, each if there.
std::size_t PastLineEnd(std::string_view text, std::size_t lineEnd) {
    std::size_t at = lineEnd;
    if (at < text.size() && text[at] == '\r') {
        ++at;
    }
    if (at < text.size() && text[at] == '\n') {
        ++at;
    }
    return at;
}

// A block of the pass with each of its CR LF made lineEnd. A block that would begin with an LF
// right after a lone CR of the input (the field comment's empty line, in a file whose first
// line end is LF) keeps CR LF on that first line, so that the CR stays a line end of its own.
std::string InLineEnds(std::string_view block, std::string_view lineEnd, bool afterLoneCr) {
    if (lineEnd == kCrLf) {
        return std::string(block);
    }
    std::string text;
    text.reserve(block.size());
    for (std::size_t from = 0; from < block.size();) {
        const std::size_t crLf = block.find(kCrLf, from);
        assert(crLf != std::string_view::npos);
        text.append(block.substr(from, crLf - from));
        const bool keepCrLf = crLf == 0 && afterLoneCr && lineEnd.front() == '\n';
        text.append(keepCrLf ? kCrLf : lineEnd);
        from = crLf + kCrLf.size();
    }
    return text;
}

} // namespace

std::string_view FirstLineEnd(std::string_view input) {
    const std::size_t at = LineEndOf(input, 0);
    if (at == input.size()) {
        return "\n";
    }
    return input.substr(at, PastLineEnd(input, at) - at);
}

std::vector<TByteEdit> RewriteEdits(std::string_view input,
                                    const std::vector<TInsertion>& insertions, TLineEndMode mode) {
    const std::string_view insertedLineEnd =
        mode == TLineEndMode::Keep ? FirstLineEnd(input) : kCrLf;
    std::vector<TByteEdit> edits;
    std::size_t next = 0;
    // Puts the insertions made at the joined offset at the input's offset at.
    const auto insertAt = [&](std::size_t joined, std::size_t at) {
        const std::size_t first = next;
        while (next < insertions.size() && insertions[next].offset == joined) {
            ++next;
        }
        if (first == next) {
            return;
        }
        TByteEdit edit{at, at, {}};
        const bool afterLoneCr = at > 0 && input[at - 1] == '\r' && mode == TLineEndMode::Keep;
        for (std::size_t i = first; i < next; ++i) {
            edit.text += InLineEnds(insertions[i].text, insertedLineEnd, afterLoneCr && i == first);
        }
        edits.push_back(std::move(edit));
    };
    // The input's lines by the split's rules, beside their offsets in the joined text.
    std::size_t joined = 0;
    for (std::size_t from = 0; from < input.size();) {
        insertAt(joined, from);
        const std::size_t lineEnd = LineEndOf(input, from);
        const std::size_t past = PastLineEnd(input, lineEnd);
        if (mode == TLineEndMode::CrLf && input.substr(lineEnd, past - lineEnd) != kCrLf) {
            edits.push_back({lineEnd, past, std::string(kCrLf)});
        }
        joined += lineEnd - from + kCrLf.size();
        from = past;
    }
    insertAt(joined, input.size());
    assert(next == insertions.size()); // every insertion lies at a line start
    return edits;
}

std::string ApplyEdits(std::string_view input, const std::vector<TByteEdit>& edits) {
    std::size_t size = input.size();
    for (const TByteEdit& edit : edits) {
        size += edit.text.size() - (edit.end - edit.start);
    }
    std::string output;
    output.reserve(size);
    std::size_t copied = 0;
    for (const TByteEdit& edit : edits) {
        output.append(input.substr(copied, edit.start - copied));
        output.append(edit.text);
        copied = edit.end;
    }
    output.append(input.substr(copied));
    return output;
}

std::string RewriteToCrLf(std::string input, std::string_view author, std::string_view version,
                          TInsertionFilter* filter) {
    TStringList document;
    document.SetText(std::move(input));
    InsertDocComments(document, author, version, filter);
    return document.TakeText();
}

TRewrite RewriteText(std::string_view input, std::string_view author, std::string_view version,
                     TInsertionFilter* filter, TLineEndMode mode) {
    TRewrite rewrite;
    TStringList document;
    document.SetText(std::string(input));
    InsertDocComments(document, author, version, filter, &rewrite.insertions);
    if (mode == TLineEndMode::CrLf) {
        rewrite.output = document.TakeText();
    } else {
        rewrite.output = ApplyEdits(input, RewriteEdits(input, rewrite.insertions, mode));
    }
    rewrite.changed = rewrite.output != input;
    return rewrite;
}

} // namespace quillmark
