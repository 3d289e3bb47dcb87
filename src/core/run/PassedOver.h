// The files and folders a run passes over and leaves as they were: one line each that names it
// and says why, in the order the run met them. The window lists these lines in the status bar's
// tooltip and in the preview: the folders that could not be read, the files precise mode could
// not read as Java and the files that are not text.
#pragma once

#include "core/run/LoadThread.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// "Cannot read NAME as Java: line L".
std::string UnreadableLine(std::string_view name, std::size_t line);

// The first lines of a list, one a line, and then "and N more" for the others.
std::string FirstLines(const std::vector<std::string>& lines, std::size_t shown = 10);

// "Cannot read folder PATH: REASON", with the system's reason.
std::string FolderNotReadLine(const TFolderNotRead& folder);

// "Skipped NAME: not text".
std::string NotTextLine(std::string_view name);

// The lines of a run over the tree of root that left these out: the folders first, as the list
// is made before any file is taken, then the files in the order given, each named relative to
// the root, as the diff names it.
std::vector<std::string> PassedOverLines(const std::string& root, const TFoldersNotRead& folders,
                                         const std::vector<TLoadThread::TUnreadableFile>& files,
                                         const std::vector<std::string>& notText = {});

} // namespace quillmark
