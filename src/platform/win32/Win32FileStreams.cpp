#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveGuard.h"
#include "platform/SaveNames.h"

#include "platform/win32/Win32.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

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

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// The same file, not changed since: identity, size and last write time.
bool Unchanged(const BY_HANDLE_FILE_INFORMATION& now, const BY_HANDLE_FILE_INFORMATION& then) {
    return IdentityOf(now) == IdentityOf(then) && now.nFileSizeHigh == then.nFileSizeHigh &&
           now.nFileSizeLow == then.nFileSizeLow &&
           now.ftLastWriteTime.dwLowDateTime == then.ftLastWriteTime.dwLowDateTime &&
           now.ftLastWriteTime.dwHighDateTime == then.ftLastWriteTime.dwHighDateTime;
}

// The name of another entry of the folder that holds fileName.
std::string SiblingOf(const std::string& fileName, const std::string& name) {
    const std::size_t slash = fileName.find_last_of("\\/");
    return slash == std::string::npos ? name : fileName.substr(0, slash + 1) + name;
}

std::string BaseNameOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("\\/");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Creates a new file of the save's own beside fileName, under a name that newName gives, and
// opens it for writing. A name taken already (left by a process that had the same id) is
// passed over for the next.
template <typename TNewName>
HANDLE CreateBeside(const std::string& fileName, TNewName newName, std::string& fullName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fullName = SiblingOf(fileName, newName());
        const HANDLE file = OpenForWriting(fullName, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// Gives the whole copy tempName the backup's name beside fileName; empty when no name can be
// had. A name taken already is passed over for the next.
std::string NameBackup(const std::string& fileName, const std::string& tempName) {
    const std::string baseName = BaseNameOf(fileName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string backupName = SiblingOf(fileName, BackupFileName(baseName));
        if (::MoveFileExA(tempName.c_str(), backupName.c_str(), 0)) {
            return backupName;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    return {};
}

// Copies what the file holds from its start to a new backup file beside it and gives the
// backup's full name; empty, with no backup left, when that cannot be done. The copy is made
// under a temporary name and takes the backup's name only once it is whole, so a backup that
// outlives the program always holds the old content whole.
std::string MakeBackup(const std::string& fileName, HANDLE file) {
    std::string tempName;
    THandle backup(CreateBeside(fileName, TemporaryFileName, tempName));
    if (!backup.Valid()) {
        return {};
    }
    std::array<char, 64 * 1024> chunk;
    std::uint64_t at = 0;
    bool copied = true;
    for (;;) {
        OVERLAPPED from{};
        from.Offset = static_cast<DWORD>(at);
        from.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!::ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, &from)) {
            copied = ::GetLastError() == ERROR_HANDLE_EOF;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!WriteAll(backup.Get(), std::string_view(chunk.data(), got), at)) {
            copied = false;
            break;
        }
        at += got;
    }
    if (copied && backup.Close()) {
        std::string backupName = NameBackup(fileName, tempName);
        if (!backupName.empty()) {
            return backupName;
        }
    }
    backup.Close();
    ::DeleteFileA(tempName.c_str());
    return {};
}

// Writes bytes to a temporary file and replaces target by it, which keeps the target's
// identity (security, creation time, short name, streams); its plain attributes are given back
// afterwards. Gives false, with target unchanged and no temporary file left, when that cannot
// be done; the caller then writes in place. On success, made is the new file's identity.
bool ReplaceThroughTemporary(const std::string& target, DWORD attributes, std::string_view bytes,
                             TFileIdentity& made) {
    std::string tempName;
    THandle temp(CreateBeside(target, TemporaryFileName, tempName));
    if (!temp.Valid()) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(temp.Get(), &info) || !WriteAll(temp.Get(), bytes, 0) ||
        !temp.Close()) {
        temp.Close();
        ::DeleteFileA(tempName.c_str());
        return false;
    }
    if (!::ReplaceFileW(Widen(target).c_str(), Widen(tempName).c_str(), nullptr, 0, nullptr,
                        nullptr)) {
        // This one failure has removed the target already: the new content is all there is,
        // so it takes the target's name (should even that fail, it stays where it is).
        if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
            ::GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const bool moved =
                ::MoveFileExA(tempName.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
            if (moved) {
                made = IdentityOf(info);
            }
            return moved;
        }
        ::DeleteFileA(tempName.c_str());
        return false;
    }
    made = IdentityOf(info);
    const DWORD kept = attributes & kKeptAttributes;
    ::SetFileAttributesA(target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
    return true;
}

// Overwrites the file in place. Its old content goes whole to a backup beside it first, where
// one can be made, and is removed once the new content is complete. The part that lies past
// the old end is written first: if the disk cannot take the new size, the file is cut back to
// its old size and nothing of the old content has changed.
void WriteInPlace(const std::string& fileName, std::string_view bytes) {
    THandle file(OpenForWriting(fileName, OPEN_EXISTING));
    LARGE_INTEGER size{};
    if (!file.Valid() || !::GetFileSizeEx(file.Get(), &size)) {
        throw EFCreateError(fileName);
    }
    const std::string backup = MakeBackup(fileName, file.Get());
    const auto removeBackup = [&] {
        if (!backup.empty()) {
            ::DeleteFileA(backup.c_str());
        }
    };
    const auto oldSize = static_cast<std::size_t>(size.QuadPart);
    if (bytes.size() > oldSize && !WriteAll(file.Get(), bytes.substr(oldSize), oldSize)) {
        SetSize(file.Get(), oldSize);
        removeBackup();
        throw EWriteError(fileName);
    }
    const std::size_t headSize = std::min(bytes.size(), oldSize);
    if (!WriteAll(file.Get(), bytes.substr(0, headSize), 0) ||
        (bytes.size() < oldSize && !SetSize(file.Get(), bytes.size())) || !file.Close()) {
        // The backup, if any, is now the one whole copy of the old content: it stays.
        throw EWriteError(fileName);
    }
    removeBackup();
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

// The file is held open only while it is read: the save opens it anew and looks again.
class TSourceFile::TImpl {
public:
    // The root of a listed tree changes nothing here.
    explicit TImpl(const std::string& fileName, std::optional<std::string_view> = {})
        : name_(fileName) {}

    // Opens the file for reading, other programs may read but not write it meanwhile; 0, or
    // the error of the failure (ERROR_BAD_FILE_TYPE for what is not a file on a disk).
    DWORD Open() {
        read_ = std::make_unique<THandle>(::CreateFileA(name_.c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!read_->Valid()) {
            return ::GetLastError();
        }
        if (::GetFileType(read_->Get()) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(read_->Get(), &opened_) ||
            (opened_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            read_.reset();
            return ERROR_BAD_FILE_TYPE;
        }
        identity_ = IdentityOf(opened_);
        return 0;
    }

    const TFileIdentity& Identity() const { return identity_; }

    // Reads up to the size the file had when opened, then on until the end, in case it grew;
    // what comes after the expected size goes through a chunk buffer, so a file that did not
    // grow stays in the one allocation of its exact size. The file is closed afterwards.
    std::string Read() {
        std::string content((std::size_t{opened_.nFileSizeHigh} << 32) | opened_.nFileSizeLow,
                            '\0');
        std::size_t filled = 0;
        std::array<char, 64 * 1024> overflow;
        for (; read_ != nullptr;) {
            const bool full = filled == content.size();
            char* const into = full ? overflow.data() : content.data() + filled;
            const std::size_t room = full ? overflow.size() : content.size() - filled;
            DWORD got = 0;
            if (!::ReadFile(read_->Get(), into, static_cast<DWORD>(std::min(room, kMaxTransfer)),
                            &got, nullptr)) {
                throw EFOpenError(name_);
            }
            if (got == 0) {
                break;
            }
            if (full) {
                content.append(overflow.data(), got);
            }
            filled += got;
        }
        read_.reset();
        content.resize(filled);
        return content;
    }

    void Save(std::string_view bytes) {
        read_.reset();
        const TSaveInWork inWork;
        const DWORD attributes = ::GetFileAttributesA(name_.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            throw EFChangedError(name_);
        }
        // Checked first, because a replacement would accept a read-only, hidden or system file.
        if ((attributes & kRefusedAttributes) != 0) {
            throw EFCreateError(name_);
        }
        if (!ProbeForWriting(attributes) &&
            ReplaceThroughTemporary(name_, attributes, bytes, identity_)) {
            return;
        }
        WriteInPlace(name_, bytes);
    }

private:
    // Opens the file for writing, as the save needs it, and closes it again: a file that cannot
    // be written (access denied, another program holds it open) fails here, before a temporary
    // file exists, and so does a file that is no longer the one read. Tells whether the file's
    // content is reached by more than this one name (hard links) or through a link: a
    // replacement would split the name from the content, so such a file is written in place.
    bool ProbeForWriting(DWORD attributes) {
        THandle file(OpenForWriting(name_, OPEN_EXISTING));
        if (!file.Valid()) {
            if (::GetFileAttributesA(name_.c_str()) == INVALID_FILE_ATTRIBUTES) {
                throw EFChangedError(name_);
            }
            throw EFCreateError(name_);
        }
        BY_HANDLE_FILE_INFORMATION now{};
        if (!::GetFileInformationByHandle(file.Get(), &now)) {
            throw EFCreateError(name_);
        }
        if (!Unchanged(now, opened_)) {
            throw EFChangedError(name_);
        }
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || now.nNumberOfLinks > 1;
    }

    const std::string name_;
    std::unique_ptr<THandle> read_;
    BY_HANDLE_FILE_INFORMATION opened_{};
    TFileIdentity identity_;
};

} // namespace quillmark

#include "platform/SourceFileMembers.inc"

namespace quillmark {

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
    TSourceFile::TImpl file(fileName);
    if (file.Open() != 0) {
        if (::GetFileAttributesA(fileName.c_str()) != INVALID_FILE_ATTRIBUTES) {
            throw EFCreateError(fileName);
        }
        // Gone (or never there): a new file, which fails when it cannot be made after all.
        const TSaveInWork inWork;
        CreateNew(fileName, bytes);
        return;
    }
    file.Save(bytes);
}

} // namespace quillmark
