// The POSIX system calls that the file streams make, behind one small interface so that a test
// can make any of them fail (a full disk, a vanished file, a folder that refuses a new file).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

struct open_how;

namespace quillmark {

class TPosixCalls {
public:
    virtual ~TPosixCalls() = default;

    // Each returns what the system call of the same name returns and sets errno like it.
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset);
    virtual int Close(int fd);
    virtual int Stat(const char* path, struct stat* info);
    virtual int Lstat(const char* path, struct stat* info);
    virtual int Fstat(int fd, struct stat* info);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Fchown(int fd, uid_t owner, gid_t group);
    virtual int Ftruncate(int fd, off_t length);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
    // The path with every link resolved; empty (errno set) when it cannot be resolved.
    virtual std::string Realpath(const char* path);

    // Relative to a folder descriptor (or AT_FDCWD), for paths of any length.
    virtual int Openat(int folder, const char* path, int flags, mode_t mode);
    virtual int Fstatat(int folder, const char* path, struct stat* info, int flags);
    virtual int Renameat(int fromFolder, const char* from, int toFolder, const char* to);
    // renameat2 with its flags (RENAME_EXCHANGE); fails with ENOSYS where the system has none.
    virtual int Renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                          unsigned flags);
    virtual int Unlinkat(int folder, const char* path, int flags);
    virtual int Linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    virtual ssize_t Write(int fd, const void* buffer, size_t size);

    // Directory reads.
    virtual DIR* Opendir(const char* path);
    virtual DIR* Fdopendir(int fd);
    virtual struct dirent* Readdir(DIR* folder);
    virtual int Closedir(DIR* folder);

    // Extended attributes (POSIX ACLs among them) of an open file.
    virtual ssize_t Flistxattr(int fd, char* list, size_t size);
    virtual ssize_t Fgetxattr(int fd, const char* name, void* value, size_t size);
    virtual int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);

    // Save: the file's status flags (fcntl with an int argument) and a read at an offset.
    virtual int Fcntl(int fd, int command, int argument);
    virtual ssize_t Pread(int fd, void* buffer, size_t size, off_t offset);
    virtual off_t Lseek(int fd, off_t offset, int whence);

    // Listed files: a folder opened below the root with openat2's resolve flags. Fails with
    // ENOSYS where the system has no such call.
    virtual int Openat2(int folder, const char* path, struct open_how* how, size_t size);
};

// The calls in use: the real ones unless a test has put others in their place.
TPosixCalls& PosixCalls();

// Closes fd through the calls in use and leaves errno as it was, so that a failure just seen
// is still the one reported.
void CloseKeepingErrno(int fd);

// One step down a path: opens name relative to folder (openat with flags), then closes folder
// unless it is kept (AT_FDCWD, or the caller's own), leaving errno as the open left it. The new
// descriptor, or -1.
int OpenatStepping(int folder, const char* name, int flags, int kept);

// Puts calls in place of the real ones until the object is destroyed (tests only).
class TScopedPosixCalls {
public:
    explicit TScopedPosixCalls(TPosixCalls& calls);
    ~TScopedPosixCalls();
    TScopedPosixCalls(const TScopedPosixCalls&) = delete;
    TScopedPosixCalls& operator=(const TScopedPosixCalls&) = delete;

private:
    TPosixCalls* FPrevious;
};

} // namespace quillmark
