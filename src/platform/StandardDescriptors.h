// Guards the standard descriptors before a program does anything else.
#pragma once

namespace quillmark {

// Opens the null device read-only on each of the standard input, output and error that is
// closed, so that no file the program opens later can take its number (a message meant for the
// terminal would otherwise land in that file), while a write to a closed output still fails
// and can be reported. Nothing to do on Windows, where standard handles are not numbered files.
void OpenClosedStandardDescriptors() noexcept;

} // namespace quillmark
