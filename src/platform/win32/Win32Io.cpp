#include "platform/win32/Win32Io.h"

#include <algorithm>
#include <array>

namespace quillmark {

namespace {

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

HANDLE OpenForWriting(const std::string& name, DWORD disposition) {
    return ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, std::string_view bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        OVERLAPPED at = At(offset);
        const auto size = static_cast<DWORD>(std::min(bytes.size(), kMaxTransfer));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), size, &written, &at) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
        offset += written;
    }
    return true;
}

bool SetSize(HANDLE file, std::uint64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

bool CopyWhole(HANDLE from, HANDLE to) {
    std::array<char, 64 * 1024> chunk;
    for (std::uint64_t at = 0;;) {
        OVERLAPPED where = At(at);
        DWORD got = 0;
        if (!::ReadFile(from, chunk.data(), static_cast<DWORD>(chunk.size()), &got, &where)) {
            return ::GetLastError() == ERROR_HANDLE_EOF;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(to, std::string_view(chunk.data(), got), at)) {
            return false;
        }
        at += got;
    }
}

} // namespace quillmark
