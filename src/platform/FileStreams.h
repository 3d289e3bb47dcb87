// Whole-file reads and writes, as bytes. The POSIX and Win32 implementations live side by side.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// Reads the whole content of an existing file. Throws EFOpenError when the file cannot be
// opened or read.
std::string ReadFileBytes(const std::string& fileName);

// Replaces the whole content of a file by bytes, creating it when it does not exist. The old
// content survives every failure: the new bytes go to a temporary file that then replaces the
// original, or, where a replacement cannot keep the file's identity, in place once the full
// new size is reserved. Throws EFCreateError when the file cannot be written at all (a file
// with no write permission for anybody counts as read-only) and EWriteError when the bytes
// cannot be written in full. No temporary file outlives the call.
void WriteFileBytes(const std::string& fileName, std::string_view bytes);

} // namespace quillmark
