#include "platform/posix/PosixPlace.h"

#include <cerrno>

namespace quillmark {

TPlace ListedPlace(const std::string& fileName, std::optional<std::string_view> root) {
    if (!root) {
        return TPlace(fileName);
    }
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos || slash < root->size() || !fileName.starts_with(*root) ||
        fileName[root->size()] != '/') {
        errno = ENOENT;
        return TPlace(nullptr, {});
    }
    if (slash == root->size()) {
        return TPlace(fileName);
    }
    const std::string_view below =
        std::string_view(fileName).substr(root->size() + 1, slash - root->size() - 1);
    return TPlace(ListedFolder(*root, below), fileName.substr(slash + 1));
}

} // namespace quillmark
