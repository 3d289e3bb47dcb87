// Guards the standard descriptors before a program does anything else.
#pragma once

#include <cstdio>

namespace quillmark {

// Opens the null device read-only on each of the standard input, output and error that is
// closed, so that no file the program opens later can take its number (a message meant for the
// terminal would otherwise land in that file), while a write to a closed output still fails
// and can be reported. Nothing to do on Windows, where standard handles are not numbered files.
void OpenClosedStandardDescriptors() noexcept;

// Flushes standard output and tells whether everything written to it got there: false when the
// output is full or closed.
inline bool StandardOutputArrived() {
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

} // namespace quillmark
