#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveGuard.h"

#include "platform/Win32.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace quillmark {

namespace {

// A save refuses these: the re-creation of a file with normal attributes does not accept them,
// and a replacement would quietly drop them.
constexpr DWORD kRefusedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
// The settable attributes that a replaced file keeps (the refused ones are never there).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                                  FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
// ReadFile and WriteFile move at most a DWORD's worth of bytes per call.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

// Closes a file handle when it goes out of scope, unless it was closed explicitly.
class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle() {
        if (Valid()) {
            ::CloseHandle(handle_);
        }
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// Opens a file for the save: no sharing while it is written.
HANDLE OpenForWriting(const std::string& name, DWORD disposition) {
    return ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, std::string_view bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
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

// The name as a UTF-16 string that names the same file as the 8-bit name does in the ANSI
// file calls.
std::wstring Widen(const std::string& name) {
    const UINT codePage = ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int length = static_cast<int>(name.size());
    const int size = ::MultiByteToWideChar(codePage, 0, name.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, name.data(), length, wide.data(), size);
    return wide;
}

// Opens the existing file for writing, as the save needs it, and closes it again: a file that
// cannot be written (access denied, another program holds it open) fails here, before a
// temporary file exists. Tells whether the file's content is reached by more than this one
// name (hard links) or through a link: a replacement would split the name from the content,
// so such a file is written in place.
bool ProbeForWriting(const std::string& fileName, DWORD attributes) {
    THandle file(OpenForWriting(fileName, OPEN_EXISTING));
    if (!file.Valid()) {
        throw EFCreateError(fileName);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
           !::GetFileInformationByHandle(file.Get(), &info) || info.nNumberOfLinks > 1;
}

// Creates a new file beside target (its name plus a suffix, so in the same folder) and opens
// it for writing.
HANDLE CreateTemporaryBeside(const std::string& target, std::string& tempName) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = target + ".qm" + std::to_string(::GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = stem + std::to_string(counter.fetch_add(1)) + ".tmp";
        const HANDLE file = OpenForWriting(tempName, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// Writes bytes to a temporary file and replaces target by it, which keeps the target's
// identity (security, creation time, short name, streams); its plain attributes are given back
// afterwards. Gives false, with target unchanged and no temporary file left, when that cannot
// be done; the caller then writes in place.
bool ReplaceThroughTemporary(const std::string& target, DWORD attributes, std::string_view bytes) {
    std::string tempName;
    THandle temp(CreateTemporaryBeside(target, tempName));
    if (!temp.Valid()) {
        return false;
    }
    if (!WriteAll(temp.Get(), bytes, 0) || !temp.Close()) {
        ::DeleteFileA(tempName.c_str());
        return false;
    }
    if (!::ReplaceFileW(Widen(target).c_str(), Widen(tempName).c_str(), nullptr, 0, nullptr,
                        nullptr)) {
        // This one failure has removed the target already: the new content is all there is,
        // so it takes the target's name (should even that fail, it stays where it is).
        if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            ::GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return ::MoveFileExA(tempName.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
        }
        ::DeleteFileA(tempName.c_str());
        return false;
    }
    const DWORD kept = attributes & kKeptAttributes;
    ::SetFileAttributesA(target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
    return true;
}

// Overwrites the file in place. The part that lies past the old end is written first: if the
// disk cannot take the new size, the file is cut back to its old size and nothing of the old
// content has changed.
void WriteInPlace(const std::string& fileName, std::string_view bytes) {
    THandle file(OpenForWriting(fileName, OPEN_EXISTING));
    LARGE_INTEGER size{};
    if (!file.Valid() || !::GetFileSizeEx(file.Get(), &size)) {
        throw EFCreateError(fileName);
    }
    const auto oldSize = static_cast<std::size_t>(size.QuadPart);
    if (bytes.size() > oldSize && !WriteAll(file.Get(), bytes.substr(oldSize), oldSize)) {
        SetSize(file.Get(), oldSize);
        throw EWriteError(fileName);
    }
    const std::size_t headSize = std::min(bytes.size(), oldSize);
    if (!WriteAll(file.Get(), bytes.substr(0, headSize), 0) ||
        (bytes.size() < oldSize && !SetSize(file.Get(), bytes.size())) || !file.Close()) {
        throw EWriteError(fileName);
    }
}

// Creates a file that does not exist yet; removes it again if it cannot be written in full.
void CreateNew(const std::string& fileName, std::string_view bytes) {
    THandle file(OpenForWriting(fileName, CREATE_NEW));
    if (!file.Valid()) {
        throw EFCreateError(fileName);
    }
    if (!WriteAll(file.Get(), bytes, 0) || !file.Close()) {
        ::DeleteFileA(fileName.c_str());
        throw EWriteError(fileName);
    }
}

} // namespace

std::string ReadFileBytes(const std::string& fileName) {
    THandle file(::CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file.Valid() || !::GetFileSizeEx(file.Get(), &size)) {
        throw EFOpenError(fileName);
    }
    // Read up to the size the file had when opened, then on until the end, in case it grew;
    // what comes after the expected size goes through a chunk buffer, so a file that did not
    // grow stays in the one allocation of its exact size.
    std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t filled = 0;
    std::array<char, 64 * 1024> overflow;
    for (;;) {
        const bool full = filled == content.size();
        char* const into = full ? overflow.data() : content.data() + filled;
        const std::size_t room = full ? overflow.size() : content.size() - filled;
        DWORD got = 0;
        if (!::ReadFile(file.Get(), into, static_cast<DWORD>(std::min(room, kMaxTransfer)), &got,
                        nullptr)) {
            throw EFOpenError(fileName);
        }
        if (got == 0) {
            break;
        }
        if (full) {
            content.append(overflow.data(), got);
        }
        filled += got;
    }
    content.resize(filled);
    return content;
}

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
    const TSaveInWork inWork;
    const DWORD attributes = ::GetFileAttributesA(fileName.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Gone (or never there): a new file, which fails when it cannot be made after all.
        CreateNew(fileName, bytes);
        return;
    }
    // Checked first, because a replacement would accept a read-only, hidden or system file.
    if ((attributes & kRefusedAttributes) != 0) {
        throw EFCreateError(fileName);
    }
    const bool shared = ProbeForWriting(fileName, attributes);
    if (!shared && ReplaceThroughTemporary(fileName, attributes, bytes)) {
        return;
    }
    WriteInPlace(fileName, bytes);
}

} // namespace quillmark
