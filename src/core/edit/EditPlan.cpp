#include "core/edit/EditPlan.h"

#include <cassert>

namespace quillmark {

void TEditPlan::Replace(std::size_t start, std::size_t end, std::string_view lines) {
    assert(start <= end);
    assert(FEdits.empty() || start >= FEdits.back().end);
    const std::size_t begin = FLines.size();
    FLines.append(lines);
    FEdits.push_back({start, end, begin, FLines.size()});
    FGrowth += static_cast<std::ptrdiff_t>(lines.size()) - static_cast<std::ptrdiff_t>(end - start);
}

void TEditPlan::Clear() {
    FLines.clear();
    FEdits.clear();
    FGrowth = 0;
}

} // namespace quillmark
