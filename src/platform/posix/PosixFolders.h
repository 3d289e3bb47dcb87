// The folders of a listed tree's files, opened below the tree's root through no link, so that
// a save reaches a file only where the listing found it.
#pragma once

#include "platform/posix/FileDescriptor.h"

#include <memory>
#include <string>
#include <string_view>

namespace quillmark {

// An open folder, shared by the files reached through it and closed once none uses it.
using TFolderRef = std::shared_ptr<const TDescriptor>;

// The folder of a listed file: the root as spelled (links followed), then folderBelow (a path
// relative to the root, not empty) reached from it through no link. Null (errno set) when it
// cannot be opened so. Each thread keeps the last root and folder it opened: files come folder
// by folder, so most calls find their folder there. A folder swapped after it was opened is
// still the one the file came from.
TFolderRef ListedFolder(std::string_view root, std::string_view folderBelow);

} // namespace quillmark
