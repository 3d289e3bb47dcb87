// What the comment pass may ask before each insertion: whether to make it at all.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillmark {

class TInsertionFilter {
public:
    virtual ~TInsertionFilter() = default;
    // Called once per pass, before any Admit, with the document's text as loaded.
    virtual void BeginText(std::string_view text) = 0;
    // Called once for each insertion the pass is about to make, with the 0-based offset of a
    // line start in that text; the offsets never decrease within a pass. False leaves the
    // insertion out: the pass then goes on exactly as after making it.
    virtual bool Admit(std::size_t offset) = 0;
};

} // namespace quillmark
