/*
 * Records each line's start offset in ascending order, so LineOf finds an offset's line by binary
 * search.
 */
#include "core/java/SourceLines.h"

#include <algorithm>

namespace quillmark::java {

TSourceLines::TSourceLines(std::string_view source) {
    FStarts.push_back(0);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // A '\r' just before '\n' ends no line; the '\n' ends it, so "\r\n" counts once.
        if (c == '\n' || (c == '\r' && (i + 1 == source.size() || source[i + 1] != '\n'))) {
            FStarts.push_back(i + 1);
        }
    }
}

std::size_t TSourceLines::LineOf(std::size_t offset) const {
    // The count of starts at or before offset is the 1-based line: offset 0 gives 1.
    return static_cast<std::size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), offset) -
                                    FStarts.begin());
}

} // namespace quillmark::java
