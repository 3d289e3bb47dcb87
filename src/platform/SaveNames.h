// The names of the files a save makes beside the file it saves: a temporary file that then
// replaces the original, and a backup of the old text while a file is written in place. Both
// are hidden names of one fixed pattern, short whatever the target's length, and the file list
// never lists them.
#pragma once

#include <functional>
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

// Makes a fresh name of one of the kinds above, new on each call.
using TNewName = std::function<std::string()>;

// How one try of a fresh name ended.
enum class TNameTry { Done, Taken, Failed };

// Hands the names that newName makes to tryName, one after another, for as long as tryName
// finds the name taken already (left by an earlier process that had the same id), at most 100
// names. True when a try was done.
template <typename TTryName> bool TryFreshNames(const TNewName& newName, TTryName tryName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        switch (tryName(newName())) {
        case TNameTry::Done:
            return true;
        case TNameTry::Failed:
            return false;
        case TNameTry::Taken:
            break;
        }
    }
    return false;
}

} // namespace quillmark
