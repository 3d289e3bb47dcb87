#include "core/text/Lines.h"

namespace quillmark {

std::size_t LineEndFrom(std::string_view text, std::size_t from) {
    const std::size_t at = text.find_first_of(kCrLf, from);
    return at == std::string_view::npos ? text.size() : at;
}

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

std::size_t LineStartAt(std::string_view text, std::size_t offset, std::string_view lineEnds) {
    if (offset == 0) {
        return 0;
    }
    const std::size_t end = text.find_last_of(lineEnds, offset - 1);
    return end == std::string_view::npos ? 0 : end + 1;
}

} // namespace quillmark
