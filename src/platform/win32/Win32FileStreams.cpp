#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveGuard.h"
#include "platform/SaveMoments.h"
#include "platform/SaveNames.h"

#include "platform/win32/Win32.h"
#include "platform/win32/Win32Handle.h"
#include "platform/win32/Win32Io.h"
#include "platform/win32/Win32TempFileBeside.h"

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

std::string BaseNameOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("\\/");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Copies what the file holds from its start to a new backup file beside it and gives the
// backup's full name; empty, with no backup left, when that cannot be done. The copy is made
// under a temporary name and takes the backup's name only once it is whole, so a backup that
// outlives the program always holds the old content whole.
std::string MakeBackup(const std::string& fileName, HANDLE file) {
    TTempFileBeside backup(fileName, TemporaryFileName);
    const std::string baseName = BaseNameOf(fileName);
    if (!backup.Valid() || !CopyWhole(file, backup.Get()) || !backup.Close() ||
        !backup.RenameAs([&] { return BackupFileName(baseName); })) {
        return {};
    }
    return backup.Name();
}

// Writes bytes to a temporary file and replaces target by it, which keeps the target's
// identity (security, creation time, short name, streams); its plain attributes are given back
// afterwards. The replaced file keeps a hidden name beside until it shows that nobody wrote to
// it since its read (opened: what it was then); if somebody did, or the name led to another
// file by then, that file is put back in the name's place and the save fails as changed
// (EFChangedError). Gives false, with target unchanged and no temporary file left, when no
// temporary file can be made or it cannot take the target's place; the caller then writes in
// place. A temporary file that cannot be written in full fails the file (EWriteError). On
// success, made is the new file's identity.
bool ReplaceThroughTemporary(const std::string& target, DWORD attributes, std::string_view bytes,
                             const BY_HANDLE_FILE_INFORMATION& opened, TFileIdentity& made) {
    TTempFileBeside temp(target, TemporaryFileName);
    if (!temp.Valid()) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(temp.Get(), &info) || !WriteAll(temp.Get(), bytes, 0) ||
        !temp.Close()) {
        throw EWriteError(target);
    }
    const std::string replaced = SiblingOf(target, TemporaryFileName());
    ReachSaveMoment(TSaveMoment::BeforeReplace, target);
    if (!::ReplaceFileW(Widen(target).c_str(), Widen(temp.Name()).c_str(), Widen(replaced).c_str(),
                        0, nullptr, nullptr)) {
        // Where the target has its hidden name already and the new content could not take its
        // place, it goes back.
        if (::GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES &&
            ::GetFileAttributesA(replaced.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::MoveFileExA(replaced.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        }
        return false;
    }
    temp.Keep();
    made = IdentityOf(info);
    ReachSaveMoment(TSaveMoment::AfterReplace, target);
    {
        // Once this handle is open nobody may write to the replaced file; a program that holds
        // it open for writing keeps it from opening.
        const THandle old(::CreateFileA(replaced.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        BY_HANDLE_FILE_INFORMATION now{};
        if (old.Valid() && ::GetFileInformationByHandle(old.Get(), &now) &&
            Unchanged(now, opened) && ::DeleteFileA(replaced.c_str())) {
            const DWORD kept = attributes & kKeptAttributes;
            ::SetFileAttributesA(target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
            return true;
        }
    }
    EFChangedError failure(target);
    if (!::ReplaceFileW(Widen(target).c_str(), Widen(replaced).c_str(), nullptr, 0, nullptr,
                        nullptr)) {
        failure.NameLeftOver(replaced);
    }
    made = IdentityOf(opened);
    throw failure;
}

// Gives the file in place its old content back from the backup and cuts it to its old size;
// file is opened again if it was closed. False when any step fails.
bool PutBack(THandle& file, const std::string& fileName, const std::string& backup,
             std::uint64_t oldSize) {
    if (!file.Valid()) {
        file.Reset(OpenForWriting(fileName, OPEN_EXISTING));
    }
    const THandle old(::CreateFileA(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.Valid() && old.Valid() && CopyWhole(old.Get(), file.Get()) &&
           SetSize(file.Get(), oldSize) && file.Close();
}

// Overwrites the file in place, only once its old content went whole to a backup beside it:
// without one, nothing is written. The part that lies past the old end is written first, so
// that a disk that cannot take the new size fails before any old byte changes. Whatever fails
// then, the old content is put back from the backup before the failure is thrown; only if that
// fails too is the file damaged (EFDamagedError), and the backup stays, named.
void WriteInPlace(const std::string& fileName, std::string_view bytes,
                  const BY_HANDLE_FILE_INFORMATION& opened) {
    ReachSaveMoment(TSaveMoment::BeforeInPlaceWrite, fileName);
    // Nobody else may open the file while this handle is open: it is looked at once more, and
    // nothing changes it after that.
    THandle file(OpenForWriting(fileName, OPEN_EXISTING));
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION now{};
    if (!file.Valid() || !::GetFileSizeEx(file.Get(), &size) ||
        !::GetFileInformationByHandle(file.Get(), &now)) {
        throw EFCreateError(fileName);
    }
    if (!Unchanged(now, opened)) {
        throw EFChangedError(fileName);
    }
    const std::string backup = MakeBackup(fileName, file.Get());
    if (backup.empty()) {
        throw EFCreateError(fileName);
    }
    const auto oldSize = static_cast<std::size_t>(size.QuadPart);
    const auto rollBack = [&] {
        if (!PutBack(file, fileName, backup, oldSize)) {
            throw EFDamagedError(fileName, backup, 0);
        }
        ::DeleteFileA(backup.c_str());
        throw EWriteError(fileName);
    };
    const std::size_t headSize = std::min(bytes.size(), oldSize);
    if (bytes.size() > oldSize && !WriteAll(file.Get(), bytes.substr(oldSize), oldSize)) {
        rollBack();
    }
    ReachSaveMoment(TSaveMoment::DuringInPlaceWrite, fileName);
    if (!WriteAll(file.Get(), bytes.substr(0, headSize), 0) ||
        (bytes.size() < oldSize && !SetSize(file.Get(), bytes.size())) || !file.Close()) {
        rollBack();
    }
    ::DeleteFileA(backup.c_str());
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
        : FName(fileName) {}

    // Opens the file for reading, other programs may read but not write it meanwhile; 0, or
    // the error of the failure (ERROR_BAD_FILE_TYPE for what is not a file on a disk).
    DWORD Open() {
        FRead = std::make_unique<THandle>(::CreateFileA(FName.c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!FRead->Valid()) {
            return ::GetLastError();
        }
        if (::GetFileType(FRead->Get()) != FILE_TYPE_DISK ||
            !::GetFileInformationByHandle(FRead->Get(), &FOpened) ||
            (FOpened.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            FRead.reset();
            return ERROR_BAD_FILE_TYPE;
        }
        FIdentity = IdentityOf(FOpened);
        return 0;
    }

    const TFileIdentity& Identity() const { return FIdentity; }

    // Reads up to the size the file had when opened, then on until the end, in case it grew;
    // what comes after the expected size goes through a chunk buffer, so a file that did not
    // grow stays in the one allocation of its exact size. The file is closed afterwards.
    std::string Read() {
        std::string content((std::size_t{FOpened.nFileSizeHigh} << 32) | FOpened.nFileSizeLow,
                            '\0');
        std::size_t filled = 0;
        std::array<char, 64 * 1024> overflow;
        for (; FRead != nullptr;) {
            const bool full = filled == content.size();
            char* const into = full ? overflow.data() : content.data() + filled;
            const std::size_t room = full ? overflow.size() : content.size() - filled;
            DWORD got = 0;
            if (!::ReadFile(FRead->Get(), into, static_cast<DWORD>(std::min(room, kMaxTransfer)),
                            &got, nullptr)) {
                throw EFOpenError(FName);
            }
            if (got == 0) {
                break;
            }
            if (full) {
                content.append(overflow.data(), got);
            }
            filled += got;
        }
        FRead.reset();
        content.resize(filled);
        return content;
    }

    void Save(std::string_view bytes) {
        FRead.reset();
        const TSaveInWork inWork;
        const DWORD attributes = ::GetFileAttributesA(FName.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            throw EFChangedError(FName);
        }
        // Checked first, because a replacement would accept a read-only, hidden or system file.
        if ((attributes & kRefusedAttributes) != 0) {
            throw EFCreateError(FName);
        }
        if (!ProbeForWriting(attributes) &&
            ReplaceThroughTemporary(FName, attributes, bytes, FOpened, FIdentity)) {
            return;
        }
        WriteInPlace(FName, bytes, FOpened);
    }

private:
    // Opens the file for writing, as the save needs it, and closes it again: a file that cannot
    // be written (access denied, another program holds it open) fails here, before a temporary
    // file exists, and so does a file that is no longer the one read. Tells whether the file's
    // content is reached by more than this one name (hard links) or through a link: a
    // replacement would split the name from the content, so such a file is written in place.
    bool ProbeForWriting(DWORD attributes) {
        THandle file(OpenForWriting(FName, OPEN_EXISTING));
        if (!file.Valid()) {
            if (::GetFileAttributesA(FName.c_str()) == INVALID_FILE_ATTRIBUTES) {
                throw EFChangedError(FName);
            }
            throw EFCreateError(FName);
        }
        BY_HANDLE_FILE_INFORMATION now{};
        if (!::GetFileInformationByHandle(file.Get(), &now)) {
            throw EFCreateError(FName);
        }
        if (!Unchanged(now, FOpened)) {
            throw EFChangedError(FName);
        }
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || now.nNumberOfLinks > 1;
    }

    const std::string FName;
    std::unique_ptr<THandle> FRead;
    BY_HANDLE_FILE_INFORMATION FOpened{};
    TFileIdentity FIdentity;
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
