#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveGuard.h"
#include "platform/PosixCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>

namespace quillmark {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Closes a descriptor when it goes out of scope, unless it was closed explicitly.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) {
            PosixCalls().Close(fd_);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return PosixCalls().Close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = PosixCalls().Pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += written;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a new, hidden file beside target, readable and writable by its owner only.
int CreateTemporaryBeside(const std::string& target, std::string& tempName) {
    static std::atomic<unsigned> counter{0};
    const std::string stem =
        FolderOf(target) + "/." + BaseNameOf(target) + ".qm" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = stem + std::to_string(counter.fetch_add(1));
        const int fd =
            PosixCalls().Open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Gives the open temporary file the original's permission bits, owner and group.
bool TakeOverIdentity(int fd, const struct stat& original) {
    struct stat own {};
    if (PosixCalls().Fstat(fd, &own) != 0) {
        return false;
    }
    if ((own.st_uid != original.st_uid || own.st_gid != original.st_gid) &&
        PosixCalls().Fchown(fd, original.st_uid, original.st_gid) != 0) {
        return false;
    }
    // After the change of owner, so that no set-id bit is cleared by it.
    return PosixCalls().Fchmod(fd, original.st_mode & kPermissionBits) == 0;
}

// Writes bytes to a temporary file and renames it over target. Gives false, with nothing
// changed and no temporary file left, whenever that cannot be done with the original's
// identity kept; the caller then writes in place.
bool ReplaceThroughTemporary(const std::string& target, const struct stat& original,
                             std::string_view bytes) {
    std::string tempName;
    TDescriptor temp(CreateTemporaryBeside(target, tempName));
    if (!temp.Valid()) {
        return false;
    }
    const bool ready = TakeOverIdentity(temp.Get(), original) && WriteAll(temp.Get(), bytes, 0);
    if (ready && temp.Close() && PosixCalls().Rename(tempName.c_str(), target.c_str()) == 0) {
        return true;
    }
    PosixCalls().Unlink(tempName.c_str());
    return false;
}

// Overwrites target in place. The part that lies past the old end is written first: if the
// disk cannot take the new size, the file is cut back to its old size and nothing of the old
// content has changed.
void WriteInPlace(const std::string& fileName, const std::string& target, std::string_view bytes) {
    TDescriptor file(PosixCalls().Open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY, 0));
    struct stat info {};
    if (!file.Valid() || PosixCalls().Fstat(file.Get(), &info) != 0) {
        throw EFCreateError(fileName);
    }
    const auto oldSize = static_cast<std::size_t>(info.st_size);
    if (bytes.size() > oldSize &&
        !WriteAll(file.Get(), bytes.substr(oldSize), static_cast<off_t>(oldSize))) {
        PosixCalls().Ftruncate(file.Get(), static_cast<off_t>(oldSize));
        throw EWriteError(fileName);
    }
    const std::size_t headSize = std::min(bytes.size(), oldSize);
    if (!WriteAll(file.Get(), bytes.substr(0, headSize), 0) ||
        (bytes.size() < oldSize &&
         PosixCalls().Ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) ||
        !file.Close()) {
        throw EWriteError(fileName);
    }
}

// Creates a file that does not exist yet; removes it again if it cannot be written in full.
void CreateNew(const std::string& fileName, std::string_view bytes) {
    TDescriptor file(
        PosixCalls().Open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        throw EFCreateError(fileName);
    }
    if (!WriteAll(file.Get(), bytes, 0) || !file.Close()) {
        PosixCalls().Unlink(fileName.c_str());
        throw EWriteError(fileName);
    }
}

} // namespace

std::string ReadFileBytes(const std::string& fileName) {
    TDescriptor file(PosixCalls().Open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0));
    struct stat info {};
    if (!file.Valid() || PosixCalls().Fstat(file.Get(), &info) != 0) {
        throw EFOpenError(fileName);
    }
    // Read up to the size the file had when opened, then on until the end, in case it grew. Once
    // the buffer is full, the next read goes to a chunk buffer of its own: for a file that did
    // not grow it finds the end, so the content stays in the one allocation of its exact size
    // instead of being copied into a larger one just to learn that nothing more came.
    std::string content(S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0, '\0');
    std::size_t filled = 0;
    constexpr std::size_t kChunk = 64 * 1024;
    std::array<char, kChunk> overflow;
    for (;;) {
        const bool full = filled == content.size();
        char* const into = full ? overflow.data() : content.data() + filled;
        const std::size_t room = full ? overflow.size() : content.size() - filled;
        const ssize_t got = PosixCalls().Read(file.Get(), into, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw EFOpenError(fileName);
        }
        if (got == 0) {
            break;
        }
        if (full) {
            content.append(overflow.data(), static_cast<std::size_t>(got));
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return content;
}

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
    const TSaveInWork inWork;
    // A link is rewritten at its target, so it stays a link. Only the last component needs
    // resolving: links on the way to it lead to the same folder, whatever its name.
    struct stat entry {};
    std::string target = fileName;
    if (PosixCalls().Lstat(fileName.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        target = PosixCalls().Realpath(fileName.c_str());
    }
    struct stat original {};
    if (target.empty() || PosixCalls().Stat(target.c_str(), &original) != 0) {
        if (errno != ENOENT) {
            throw EFCreateError(fileName);
        }
        CreateNew(fileName, bytes);
        return;
    }
    // A file that nobody may write is read-only, whoever runs the program.
    if (!S_ISREG(original.st_mode) || (original.st_mode & kAnyWriteBit) == 0) {
        throw EFCreateError(fileName);
    }
    // A rename would split a file with several hard links from its other names.
    if (original.st_nlink == 1 && ReplaceThroughTemporary(target, original, bytes)) {
        return;
    }
    WriteInPlace(fileName, target, bytes);
}

} // namespace quillmark
