#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveGuard.h"
#include "platform/SaveNames.h"
#include "platform/posix/PosixCalls.h"
#include "platform/posix/PosixPathAt.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

namespace quillmark {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr std::size_t kChunk = 64 * 1024;

// Closes a descriptor when it goes out of scope, unless it was closed explicitly.
class TDescriptor {
public:
    explicit TDescriptor(int fd = -1) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) {
            PosixCalls().Close(fd_);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset(int fd) {
        if (fd_ >= 0) {
            PosixCalls().Close(fd_);
        }
        fd_ = fd;
    }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return PosixCalls().Close(fd) == 0;
    }

private:
    int fd_;
};

// Writes at the file position, looping only on a short write.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = PosixCalls().Write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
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

TFileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The same file, not changed since: identity, size and modification time.
bool Unchanged(const struct stat& now, const struct stat& then) {
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// A value of at most a few kilobytes, the common case, needs no allocation: list and get each
// try a buffer on the stack first and ask for the size only when it is too small.
template <typename TCall>
ssize_t CallWithBuffer(std::array<char, 4096>& small, std::vector<char>& large, TCall call) {
    ssize_t size = call(small.data(), small.size());
    while (size < 0 && errno == ERANGE) {
        const ssize_t needed = call(nullptr, 0);
        if (needed < 0) {
            return needed;
        }
        large.resize(static_cast<std::size_t>(needed) + 1);
        size = call(large.data(), large.size());
    }
    return size;
}

// Copies every extended attribute of one open file to another. A file system that keeps none
// has none to copy.
bool CopyAttributes(int from, int to) {
    std::array<char, 4096> listSmall;
    std::vector<char> listLarge;
    const ssize_t listSize = CallWithBuffer(listSmall, listLarge, [&](char* into, size_t room) {
        return PosixCalls().Flistxattr(from, into, room);
    });
    if (listSize < 0) {
        return errno == ENOTSUP;
    }
    const char* list = listLarge.empty() ? listSmall.data() : listLarge.data();
    std::array<char, 4096> valueSmall;
    std::vector<char> valueLarge;
    for (ssize_t at = 0; at < listSize;) {
        const char* name = list + at;
        const std::string_view nameView(name);
        at += static_cast<ssize_t>(nameView.size()) + 1;
        valueLarge.clear();
        const ssize_t valueSize =
            CallWithBuffer(valueSmall, valueLarge, [&](char* into, size_t room) {
                return PosixCalls().Fgetxattr(from, name, into, room);
            });
        const char* value = valueLarge.empty() ? valueSmall.data() : valueLarge.data();
        if (valueSize < 0 ||
            PosixCalls().Fsetxattr(to, name, value, static_cast<size_t>(valueSize), 0) != 0) {
            return false;
        }
    }
    return true;
}

// An open folder, shared by the files reached through it and closed once none uses it.
using TFolderRef = std::shared_ptr<const TDescriptor>;

// Opens path, a folder relative to the folder at, passing through no link on the way; -1
// (errno set) on failure. Where openat2 is missing or the path is too long for one call, the
// folders are opened one by one.
int OpenFolderBelow(int at, const std::string& path) {
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = PosixCalls().Openat2(at, path.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != ENAMETOOLONG)) {
        return fd;
    }
    int folder = at;
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string component = path.substr(begin, end - begin);
        // With O_DIRECTORY, O_NOFOLLOW refuses a link (ENOTDIR) instead of opening the link.
        const int next = PosixCalls().Openat(folder, component.c_str(),
                                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
        if (folder != at) {
            CloseKeepingErrno(folder);
        }
        if (next < 0) {
            return -1;
        }
        folder = next;
        begin = end + 1;
    }
    return folder;
}

TFolderRef Shared(int fd) {
    return fd >= 0 ? std::make_shared<const TDescriptor>(fd) : nullptr;
}

// The last folder of listed files a thread opened, and the root it was reached from: files
// come folder by folder, so most opens find their folder here. A folder swapped after it was
// opened is still the one the file came from: the save works through it, and its look at the
// name finds the name leading elsewhere.
struct TFolderCache {
    std::string rootPath;
    TFolderRef root;
    std::string folderPath;
    TFolderRef folder;
};
thread_local TFolderCache folderCache;

// The folder of a listed file: the root as spelled (links followed), then folderBelow reached
// from it through no link. Null (errno set) when it cannot be opened so.
TFolderRef ListedFolder(std::string_view root, std::string_view folderBelow) {
    TFolderCache& cache = folderCache;
    const std::size_t pathSize = root.size() + 1 + folderBelow.size();
    if (cache.folder && cache.folderPath.size() == pathSize && cache.folderPath.starts_with(root) &&
        cache.folderPath[root.size()] == '/' &&
        std::string_view(cache.folderPath).substr(root.size() + 1) == folderBelow) {
        return cache.folder;
    }
    if (!cache.root || cache.rootPath != root) {
        cache.rootPath = root;
        // The root's own path may be longer than PATH_MAX.
        const TPathAt at(root.empty() ? std::string("/") : cache.rootPath + "/.");
        cache.root = Shared(at.Valid() ? PosixCalls().Openat(at.Folder(), at.Name().c_str(),
                                                             O_PATH | O_DIRECTORY | O_CLOEXEC, 0)
                                       : -1);
        if (!cache.root) {
            return nullptr;
        }
    }
    cache.folder = Shared(OpenFolderBelow(cache.root->Get(), std::string(folderBelow)));
    cache.folderPath.assign(root).append(1, '/').append(folderBelow);
    return cache.folder;
}

// Where a file's name is: a folder descriptor (or AT_FDCWD) and a name relative to it, for a
// path of any length.
struct TPlace {
    explicit TPlace(const std::string& path) : at(path) {}
    TPlace(TFolderRef held, std::string name)
        : folder(std::move(held)), at(folder ? folder->Get() : -1, std::move(name)) {}
    TFolderRef folder;
    TPathAt at;
    int Folder() const { return at.Folder(); }
    const char* Name() const { return at.Name().c_str(); }
};

// The place of a file of a listed tree. Below the root the name passes through no link to a
// folder: a name outside the root leads nowhere (ENOENT). A file of the root itself, or a name
// without a root, is reached as spelled.
TPlace ListedPlace(const std::string& fileName, std::optional<std::string_view> root) {
    if (!root) {
        return TPlace(fileName);
    }
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos || slash < root->size() || !fileName.starts_with(*root) ||
        fileName[root->size()] != '/') {
        errno = ENOENT;
        return TPlace(nullptr, {});
    }
    if (slash == root->size()) {
        return TPlace(fileName);
    }
    const std::string_view below =
        std::string_view(fileName).substr(root->size() + 1, slash - root->size() - 1);
    return TPlace(ListedFolder(*root, below), fileName.substr(slash + 1));
}

// Creates a new file of the save's own beside the place, under a name that newName gives, and
// gives its descriptor and its name relative to the place's folder. A name taken already (left
// by a process that had the same id) is passed over for the next.
template <typename TNewName>
int CreateBeside(const TPlace& place, TNewName newName, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = place.at.Sibling(newName());
        const int fd = PosixCalls().Openat(place.Folder(), name.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Creates a file that does not exist yet; removes it again if it cannot be written in full.
void CreateNew(const std::string& fileName, const TPlace& place, std::string_view bytes) {
    TDescriptor file(PosixCalls().Openat(place.Folder(), place.Name(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        throw EFCreateError(fileName);
    }
    if (!WriteAll(file.Get(), bytes) || !file.Close()) {
        PosixCalls().Unlinkat(place.Folder(), place.Name(), 0);
        throw EWriteError(fileName);
    }
}

} // namespace

class TSourceFile::TImpl {
public:
    explicit TImpl(const std::string& fileName, std::optional<std::string_view> root = {})
        : name_(fileName), place_(ListedPlace(fileName, root)) {
        if (place_.folder) {
            named_.emplace(fileName);
        }
    }

    // Opens the file for reading; 0, or the errno of the failure (EINVAL for a file that is not
    // a regular one). Without O_NONBLOCK, a FIFO would hold the open until a writer came.
    int Open() {
        if (!place_.at.Valid()) {
            return errno;
        }
        read_.Reset(PosixCalls().Openat(place_.Folder(), place_.Name(),
                                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
        if (!read_.Valid() || PosixCalls().Fstat(read_.Get(), &opened_) != 0) {
            return errno;
        }
        if (!S_ISREG(opened_.st_mode)) {
            return EINVAL;
        }
        // Reads of a regular file then block as usual.
        if (PosixCalls().Fcntl(read_.Get(), F_SETFL, 0) != 0) {
            return errno;
        }
        identity_ = IdentityOf(opened_);
        return 0;
    }

    const TFileIdentity& Identity() const { return identity_; }

    // Reads up to the size the file had when opened, then on until the end, in case it grew.
    // Once the buffer is full, the next read goes to a chunk buffer of its own: for a file that
    // did not grow it finds the end, so the content stays in the one allocation of its exact
    // size.
    std::string Read() {
        std::string content(static_cast<std::size_t>(opened_.st_size), '\0');
        std::size_t filled = 0;
        std::array<char, kChunk> overflow;
        for (;;) {
            const bool full = filled == content.size();
            char* const into = full ? overflow.data() : content.data() + filled;
            const std::size_t room = full ? overflow.size() : content.size() - filled;
            const ssize_t got = PosixCalls().Read(read_.Get(), into, room);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw EFOpenError(name_);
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

    void Save(std::string_view bytes) {
        const TSaveInWork inWork;
        // A file that nobody may write is read-only, whoever runs the program.
        if ((opened_.st_mode & kAnyWriteBit) == 0) {
            throw EFCreateError(name_);
        }
        // A rename would split a file with several hard links from its other names.
        if (opened_.st_nlink == 1) {
            switch (Replace(place_, bytes)) {
            case TReplaced::Yes:
                return;
            case TReplaced::NameIsALink:
                // A link is rewritten at its target, so it stays a link. Links are rare: only
                // they pay for the resolving. Nothing is made beside a target that is not the
                // file read.
                if (struct stat led{}; !LookAtName(led, 0) || !Unchanged(led, opened_)) {
                    throw EFChangedError(name_);
                }
                if (const std::string target = PosixCalls().Realpath(name_.c_str());
                    !target.empty()) {
                    const TPlace targetPlace(target);
                    if (targetPlace.at.Valid() && Replace(targetPlace, bytes) == TReplaced::Yes) {
                        return;
                    }
                }
                break;
            case TReplaced::No:
                break;
            }
        }
        WriteInPlace(bytes);
    }

private:
    enum class TReplaced { Yes, No, NameIsALink };

    // Writes bytes to a temporary file beside the name and renames it over the name, which must
    // still lead to the opened file, unchanged. Gives No, with nothing changed and no temporary
    // file left, whenever that cannot be done with the original's mode, owner and attributes
    // kept; the caller then writes in place. Throws EFChangedError.
    TReplaced Replace(const TPlace& place, std::string_view bytes) {
        // The permission bits without set-id: a write would clear those again.
        std::string tempName;
        TDescriptor temp(CreateBeside(place, TemporaryFileName, opened_.st_mode & 0777, tempName));
        if (!temp.Valid()) {
            return TReplaced::No;
        }
        struct stat made {};
        struct stat now {};
        // The mode is set once the bytes are in (a write clears set-id bits), the attributes
        // once the mode is (a change of mode rewrites the ACL).
        const bool ready = PosixCalls().Fstat(temp.Get(), &made) == 0 &&
                           WriteAll(temp.Get(), bytes) && TakeOverOwnerAndMode(temp.Get(), made) &&
                           CopyAttributes(read_.Get(), temp.Get()) && temp.Close();
        // The one look at the name before the rename.
        const bool looked =
            ready && (&place == &place_ ? LookAtName(now, AT_SYMLINK_NOFOLLOW)
                                        : PosixCalls().Fstatat(place.Folder(), place.Name(), &now,
                                                               AT_SYMLINK_NOFOLLOW) == 0);
        if (looked && Unchanged(now, opened_) &&
            PosixCalls().Renameat(place.Folder(), tempName.c_str(), place.Folder(), place.Name()) ==
                0) {
            identity_ = IdentityOf(made);
            return TReplaced::Yes;
        }
        PosixCalls().Unlinkat(place.Folder(), tempName.c_str(), 0);
        if (!ready) {
            return TReplaced::No;
        }
        if (looked && S_ISLNK(now.st_mode) && &place == &place_) {
            return TReplaced::NameIsALink;
        }
        if (!looked || !Unchanged(now, opened_)) {
            throw EFChangedError(name_);
        }
        return TReplaced::No;
    }

    // Gives the new file the original's owner, group and mode where it did not get them.
    bool TakeOverOwnerAndMode(int fd, const struct stat& made) {
        const bool otherOwner = made.st_uid != opened_.st_uid || made.st_gid != opened_.st_gid;
        if (otherOwner && PosixCalls().Fchown(fd, opened_.st_uid, opened_.st_gid) != 0) {
            return false;
        }
        // After a change of owner and after the write, which both clear set-id bits (the new
        // file was made without them, so a file that has them always gets the call).
        const mode_t mode = opened_.st_mode & kPermissionBits;
        return (made.st_mode & kPermissionBits) == mode || PosixCalls().Fchmod(fd, mode) == 0;
    }

    // Overwrites the opened file in place, through the name, once it is shown to still lead to
    // it unchanged. The old content goes whole to a backup beside it first, where one can be
    // made. The part that lies past the old end is written first: if the disk cannot take the
    // new size, the file is cut back to its old size and nothing of the old content has changed.
    void WriteInPlace(std::string_view bytes) {
        // O_NONBLOCK keeps a FIFO from holding the open; writes to a regular file ignore it.
        TDescriptor file(PosixCalls().Openat(place_.Folder(), place_.Name(),
                                             O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
        struct stat now {};
        if (!file.Valid()) {
            // Perhaps no longer a file that can be opened so (a FIFO without a reader).
            if (PosixCalls().Fstatat(place_.Folder(), place_.Name(), &now, 0) != 0 ||
                !Unchanged(now, opened_)) {
                throw EFChangedError(name_);
            }
            throw EFCreateError(name_);
        }
        if (PosixCalls().Fstat(file.Get(), &now) != 0) {
            throw EFCreateError(name_);
        }
        if (!Unchanged(now, opened_) ||
            (named_ && (!LookAtName(now, 0) || !Unchanged(now, opened_)))) {
            throw EFChangedError(name_);
        }
        const std::string backup = MakeBackup();
        const auto removeBackup = [&] {
            if (!backup.empty()) {
                PosixCalls().Unlinkat(place_.Folder(), backup.c_str(), 0);
            }
        };
        const auto oldSize = static_cast<std::size_t>(opened_.st_size);
        if (bytes.size() > oldSize &&
            !WriteAllAt(file.Get(), bytes.substr(oldSize), static_cast<off_t>(oldSize))) {
            PosixCalls().Ftruncate(file.Get(), static_cast<off_t>(oldSize));
            removeBackup();
            throw EWriteError(name_);
        }
        const std::size_t headSize = std::min(bytes.size(), oldSize);
        if (!WriteAllAt(file.Get(), bytes.substr(0, headSize), 0) ||
            (bytes.size() < oldSize &&
             PosixCalls().Ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) ||
            !file.Close()) {
            // The backup, if any, is now the one whole copy of the old content: it stays.
            throw EWriteError(name_);
        }
        removeBackup();
    }

    // Copies the opened file's content whole to a new backup file beside it, readable by its
    // owner only, and gives its name relative to the folder; empty, with no backup left, when
    // that cannot be done (no room, or the folder refuses new files). Where the system can, the
    // copy is made without a name and gets its name only once it is whole, so a process killed
    // during the copy leaves no backup that lacks part of the old content.
    std::string MakeBackup() {
        const std::string& name = place_.at.Name();
        const std::string_view baseName =
            std::string_view(name).substr(name.rfind('/') + 1); // npos + 1: the whole name
        const auto backupName = [&] { return BackupFileName(baseName); };
        std::string backup;
#ifdef O_TMPFILE
        if (TDescriptor unnamed(PosixCalls().Openat(place_.Folder(), place_.at.Sibling(".").c_str(),
                                                    O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
            unnamed.Valid()) {
            if (!CopyOpenedTo(unnamed.Get())) {
                return {};
            }
            // A name through /proc needs no privilege, which AT_EMPTY_PATH would.
            const std::string self = "/proc/self/fd/" + std::to_string(unnamed.Get());
            for (int attempt = 0; attempt < 100; ++attempt) {
                backup = place_.at.Sibling(backupName());
                if (PosixCalls().Linkat(AT_FDCWD, self.c_str(), place_.Folder(), backup.c_str(),
                                        AT_SYMLINK_FOLLOW) == 0) {
                    return backup;
                }
                if (errno != EEXIST) {
                    break;
                }
            }
            return {};
        }
#endif
        TDescriptor copy(CreateBeside(place_, backupName, 0600, backup));
        if (!copy.Valid()) {
            return {};
        }
        if (CopyOpenedTo(copy.Get()) && copy.Close()) {
            return backup;
        }
        PosixCalls().Unlinkat(place_.Folder(), backup.c_str(), 0);
        return {};
    }

    // Copies the opened file's content, from its start, to the file open as fd.
    bool CopyOpenedTo(int fd) {
        std::array<char, kChunk> chunk;
        for (off_t at = 0; at < opened_.st_size;) {
            const ssize_t got = PosixCalls().Pread(read_.Get(), chunk.data(), chunk.size(), at);
            if (got <= 0 ||
                !WriteAll(fd, std::string_view(chunk.data(), static_cast<size_t>(got)))) {
                return false;
            }
            at += got;
        }
        return true;
    }

    // Looks at the file's name as spelled (flags as for fstatat); false when it leads nowhere.
    // A listed file is saved through the folder it was opened in, so this look at its name is
    // what shows a folder swapped since.
    bool LookAtName(struct stat& now, int flags) const {
        const TPlace& named = named_ ? *named_ : place_;
        return named.at.Valid() &&
               PosixCalls().Fstatat(named.Folder(), named.Name(), &now, flags) == 0;
    }

    const std::string name_;
    const TPlace place_;
    // A listed file's name as spelled, when the place is its folder below the root.
    std::optional<TPlace> named_;
    TDescriptor read_;
    struct stat opened_ {};
    TFileIdentity identity_;
};

} // namespace quillmark

#include "platform/SourceFileMembers.inc"

namespace quillmark {

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
    TSourceFile::TImpl file(fileName);
    const int failure = file.Open();
    if (failure == ENOENT) {
        const TSaveInWork inWork;
        CreateNew(fileName, TPlace(fileName), bytes);
        return;
    }
    if (failure != 0) {
        throw EFCreateError(fileName);
    }
    file.Save(bytes);
}

} // namespace quillmark
