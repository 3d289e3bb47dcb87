// The edits a pass makes to one text, in the offsets of its joined form (every line followed by
// CR LF): each replaces whole lines [start, end) by whole new lines, an insertion being an
// empty range. The renderer turns a text and its plan into the output in either line-end form,
// and the diff printer shows the same plan.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// One edit: the joined text's lines [start, end) (both line starts) give way to the plan's new
// lines [linesBegin, linesEnd), whole lines that each end with CR LF.
struct TLineEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t linesBegin = 0;
    std::size_t linesEnd = 0;

    bool IsInsertion() const { return start == end; }
    bool operator==(const TLineEdit&) const = default;
};

class TEditPlan {
public:
    // Appends an edit. Edits come in text order: start is at or after the previous edit's end,
    // and an insertion at the same place as the previous edit follows it.
    void Replace(std::size_t start, std::size_t end, std::string_view lines);
    void Insert(std::size_t at, std::string_view lines) { Replace(at, at, lines); }
    // The buffer of new lines, for the next edit's lines to be written onto its end in place
    // rather than copied in: ReplaceByAppended or InsertAppended then appends the edit whose new
    // lines are all that was written there since the last edit.
    std::string& LinesToAppend() { return FLines; }
    void ReplaceByAppended(std::size_t start, std::size_t end);
    void InsertAppended(std::size_t at) { ReplaceByAppended(at, at); }

    const std::vector<TLineEdit>& Edits() const { return FEdits; }
    bool Empty() const { return FEdits.empty(); }
    // The new lines of an edit of this plan.
    std::string_view LinesOf(const TLineEdit& edit) const {
        return std::string_view(FLines).substr(edit.linesBegin, edit.linesEnd - edit.linesBegin);
    }
    // How many bytes the edits add to the joined text, less what they remove.
    std::ptrdiff_t Growth() const { return FGrowth; }

    void Clear();

    bool operator==(const TEditPlan&) const = default;

private:
    // The new lines of every edit, one after the other: one buffer for the whole plan.
    std::string FLines;
    std::vector<TLineEdit> FEdits;
    std::ptrdiff_t FGrowth = 0;
};

} // namespace quillmark
