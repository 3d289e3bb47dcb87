#include "core/edit/EditPlan.h"

#include <cassert>

namespace quillmark {

void TEditPlan::Replace(std::size_t start, std::size_t end, std::string_view lines) {
    FLines.append(lines);
    ReplaceByAppended(start, end);
}

void TEditPlan::ReplaceByAppended(std::size_t start, std::size_t end) {
    assert(start <= end);
    assert(FEdits.empty() || start >= FEdits.back().end);
    // The new lines of the edits lie one after the other in FLines.
    const std::size_t begin = FEdits.empty() ? 0 : FEdits.back().linesEnd;
    FEdits.push_back({start, end, begin, FLines.size()});
    FGrowth += static_cast<std::ptrdiff_t>(FLines.size() - begin) -
               static_cast<std::ptrdiff_t>(end - start);
}

void TEditPlan::Clear() {
    FLines.clear();
    FEdits.clear();
    FGrowth = 0;
}

} // namespace quillmark
