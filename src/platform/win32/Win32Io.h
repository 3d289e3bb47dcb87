// The opens, writes and copies of whole files that a save needs on Windows.
#pragma once

#include "platform/win32/Win32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark {

// ReadFile and WriteFile move at most a DWORD's worth of bytes per call.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Opens a file for the save: no sharing while it is written.
HANDLE OpenForWriting(const std::string& name, DWORD disposition);

// Writes bytes at offset, looping on a short write. False when a write fails or writes nothing.
bool WriteAll(HANDLE file, std::string_view bytes, std::uint64_t offset);

// Sets the size of the file, cutting it or extending it.
bool SetSize(HANDLE file, std::uint64_t size);

// Copies what the file from holds, from its start to its end, to the start of the file to.
bool CopyWhole(HANDLE from, HANDLE to);

} // namespace quillmark
