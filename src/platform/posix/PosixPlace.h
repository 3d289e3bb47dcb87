// Where a file's name is: a folder descriptor (or AT_FDCWD) and a name relative to it, for a
// path of any length, and for a file of a listed tree the folder the listing found it in.
#pragma once

#include "platform/posix/PosixFolders.h"
#include "platform/posix/PosixPathAt.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

struct TPlace {
    // The path as spelled, reached whatever its length.
    explicit TPlace(const std::string& path) : at(path) {}
    // name relative to the held folder (invalid, errno kept, when there is none).
    TPlace(TFolderRef held, std::string name)
        : folder(std::move(held)), at(folder ? folder->Get() : -1, std::move(name)) {}

    int Folder() const { return at.Folder(); }
    const char* Name() const { return at.Name().c_str(); }

    TFolderRef folder;
    TPathAt at;
};

// The place of a file of a listed tree. Below the root the name passes through no link to a
// folder: a name outside the root leads nowhere (ENOENT). A file of the root itself, or a name
// without a root, is reached as spelled.
TPlace ListedPlace(const std::string& fileName, std::optional<std::string_view> root);

} // namespace quillmark
