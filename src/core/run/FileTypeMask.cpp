#include "core/run/FileTypeMask.h"

namespace quillmark {

std::string ExtractMask(std::string_view fileType) {
    std::string_view mask = fileType;
    if (const auto open = mask.find('('); open != std::string_view::npos) {
        mask.remove_prefix(open + 1);
    }
    if (const auto close = mask.find(')'); close != std::string_view::npos) {
        mask = mask.substr(0, close);
    }
    return std::string(mask);
}

} // namespace quillmark
