#include "platform/posix/PosixCalls.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio> // renameat2
#include <cstdlib>

namespace quillmark {

namespace {

TPosixCalls& RealCalls() {
    static TPosixCalls real;
    return real;
}

std::atomic<TPosixCalls*> current{nullptr};

} // namespace

int TPosixCalls::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t TPosixCalls::Read(int fd, void* buffer, size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t TPosixCalls::Pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return ::pwrite(fd, buffer, size, offset);
}
int TPosixCalls::Close(int fd) {
    return ::close(fd);
}
int TPosixCalls::Stat(const char* path, struct stat* info) {
    return ::stat(path, info);
}
int TPosixCalls::Lstat(const char* path, struct stat* info) {
    return ::lstat(path, info);
}
int TPosixCalls::Fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}
int TPosixCalls::Fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
int TPosixCalls::Fchown(int fd, uid_t owner, gid_t group) {
    return ::fchown(fd, owner, group);
}
int TPosixCalls::Ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int TPosixCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int TPosixCalls::Unlink(const char* path) {
    return ::unlink(path);
}

std::string TPosixCalls::Realpath(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

int TPosixCalls::Openat(int folder, const char* path, int flags, mode_t mode) {
    return ::openat(folder, path, flags, mode);
}
int TPosixCalls::Fstatat(int folder, const char* path, struct stat* info, int flags) {
    return ::fstatat(folder, path, info, flags);
}
int TPosixCalls::Renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}
int TPosixCalls::Renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                           unsigned flags) {
#ifdef RENAME_EXCHANGE
    return ::renameat2(fromFolder, from, toFolder, to, flags);
#else
    (void)fromFolder;
    (void)from;
    (void)toFolder;
    (void)to;
    (void)flags;
    errno = ENOSYS;
    return -1;
#endif
}
int TPosixCalls::Unlinkat(int folder, const char* path, int flags) {
    return ::unlinkat(folder, path, flags);
}
int TPosixCalls::Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return ::linkat(fromFolder, from, toFolder, to, flags);
}
ssize_t TPosixCalls::Write(int fd, const void* buffer, size_t size) {
    return ::write(fd, buffer, size);
}

DIR* TPosixCalls::Opendir(const char* path) {
    return ::opendir(path);
}
DIR* TPosixCalls::Fdopendir(int fd) {
    return ::fdopendir(fd);
}
struct dirent* TPosixCalls::Readdir(DIR* folder) {
    return ::readdir(folder);
}
int TPosixCalls::Closedir(DIR* folder) {
    return ::closedir(folder);
}

ssize_t TPosixCalls::Flistxattr(int fd, char* list, size_t size) {
    return ::flistxattr(fd, list, size);
}
ssize_t TPosixCalls::Fgetxattr(int fd, const char* name, void* value, size_t size) {
    return ::fgetxattr(fd, name, value, size);
}
int TPosixCalls::Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
    return ::fsetxattr(fd, name, value, size, flags);
}

int TPosixCalls::Fcntl(int fd, int command, int argument) {
    return ::fcntl(fd, command, argument);
}
ssize_t TPosixCalls::Pread(int fd, void* buffer, size_t size, off_t offset) {
    return ::pread(fd, buffer, size, offset);
}

off_t TPosixCalls::Lseek(int fd, off_t offset, int whence) {
    return ::lseek(fd, offset, whence);
}

int TPosixCalls::Openat2(int folder, const char* path, struct open_how* how, size_t size) {
#ifdef SYS_openat2
    return static_cast<int>(::syscall(SYS_openat2, folder, path, how, size));
#else
    (void)folder;
    (void)path;
    (void)how;
    (void)size;
    errno = ENOSYS;
    return -1;
#endif
}

TPosixCalls& PosixCalls() {
    TPosixCalls* calls = current.load();
    return calls != nullptr ? *calls : RealCalls();
}

void CloseKeepingErrno(int fd) {
    const int saved = errno;
    PosixCalls().Close(fd);
    errno = saved;
}

int OpenatStepping(int folder, const char* name, int flags, int kept) {
    const int next = PosixCalls().Openat(folder, name, flags, 0);
    if (folder != kept) {
        CloseKeepingErrno(folder);
    }
    return next;
}

TScopedPosixCalls::TScopedPosixCalls(TPosixCalls& calls) : FPrevious(current.exchange(&calls)) {}

TScopedPosixCalls::~TScopedPosixCalls() {
    current.store(FPrevious);
}

} // namespace quillmark
