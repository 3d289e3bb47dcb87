// The moments of a save at which another program's write to the file makes a race with it,
// named so that a test can write to the file at exactly that moment and show that no edit is
// lost.
#pragma once

#include <string>

namespace quillmark {

enum class TSaveMoment {
    // The new text is whole in a file beside, and the name was looked at for the last time:
    // next the new file takes the name.
    BeforeReplace,
    // The new file has the name; the old one is not gone yet.
    AfterReplace,
    // The file was looked at for the last time before its bytes change in place (on POSIX its
    // old text is in the backup already).
    BeforeInPlaceWrite,
    // In place: the part of the new text past the old end is written, the head not yet.
    DuringInPlaceWrite,
};

using TSaveMomentHook = void (*)(TSaveMoment moment, const std::string& fileName);

// Tests only: hook is called at each moment of every save, with the name being saved; nullptr
// for none (the default).
void SetSaveMomentHook(TSaveMomentHook hook) noexcept;

// Called by the save at each moment.
void ReachSaveMoment(TSaveMoment moment, const std::string& fileName);

} // namespace quillmark
