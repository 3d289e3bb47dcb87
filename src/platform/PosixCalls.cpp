#include "platform/PosixCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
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
ssize_t TPosixCalls::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t TPosixCalls::Pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return ::pwrite(fd, buffer, size, offset);
}
int TPosixCalls::Close(int fd) { return ::close(fd); }
int TPosixCalls::Stat(const char* path, struct stat* info) { return ::stat(path, info); }
int TPosixCalls::Lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
int TPosixCalls::Fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int TPosixCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int TPosixCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int TPosixCalls::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int TPosixCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int TPosixCalls::Unlink(const char* path) { return ::unlink(path); }

std::string TPosixCalls::Realpath(const char* path) {
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}

TPosixCalls& PosixCalls() {
    TPosixCalls* calls = current.load();
    return calls != nullptr ? *calls : RealCalls();
}

TScopedPosixCalls::TScopedPosixCalls(TPosixCalls& calls) : previous_(current.exchange(&calls)) {}

TScopedPosixCalls::~TScopedPosixCalls() { current.store(previous_); }

} // namespace quillmark
