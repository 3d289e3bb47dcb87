// The names of the files a save makes beside the file it saves: a temporary file that then
// replaces the original, and a backup of the old text while a file is written in place. Both
// are hidden names of one fixed pattern, short whatever the target's length, and the file list
// never lists them.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// ".quillmark-PID-N.tmp": the process id and a counter of this process, so two programs (or two
// saves of one program) never pick the same name.
std::string TemporaryFileName();

// ".quillmark-PID-N-TARGET.bak", or ".quillmark-PID-N.bak" when that would be longer than a
// name may be: the target's name (no folder part) shows which file a leftover backup belongs to.
std::string BackupFileName(std::string_view targetName);

// True for a name (no folder part) of the pattern above.
bool IsSaveHelperName(std::string_view name);

} // namespace quillmark
