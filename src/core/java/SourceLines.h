// Where the lines of a source begin. A line ends at "\n", "\r\n" or a lone "\r", as in Java.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillmark::java {

class TSourceLines {
public:
    explicit TSourceLines(std::string_view source);

    // The 1-based line that holds offset.
    std::size_t LineOf(std::size_t offset) const;
    // The offset where a 1-based line begins.
    std::size_t LineStart(std::size_t line) const { return FStarts[line - 1]; }

private:
    std::vector<std::size_t> FStarts;
};

} // namespace quillmark::java
