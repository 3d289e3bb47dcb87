// An ordered list of byte-string lines, the in-memory form of one source file and of a run's
// file list. The list keeps its content in joined form (every line followed by CR LF), so
// reading the text costs nothing and a text already in joined form is adopted without a copy.
// The index of line boundaries is built only when lines are addressed one by one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

class TStringList {
public:
    // Removes all lines.
    void Clear();
    // Appends one line after the last, unchanged (it may hold any byte, CR and LF included).
    void Add(std::string_view line);
    // The number of lines.
    std::size_t Count() const;
    // The line numbered index, 0 <= index < Count(). The view lives until the list changes.
    std::string_view Strings(std::size_t index) const;

    // The text: every line followed by CR LF, the last one included; empty for no lines.
    const std::string& Text() const noexcept { return FText; }
    // Replaces all lines by the split of text at CR LF, a lone CR or a lone LF.
    void SetText(std::string text);
    // Gives up the text, leaving the list empty.
    std::string TakeText();

private:
    void EnsureIndex() const;

    std::string FText;
    // End offset (exclusive) in FText of each line's bytes; each is followed by CR LF.
    mutable std::vector<std::size_t> FEnds;
    // False while FEnds has not been built from FText yet (only after SetText, whose lines hold
    // no CR or LF, so the boundaries can be found again by scanning for CR LF).
    mutable bool FIndexed = true;
};

} // namespace quillmark
