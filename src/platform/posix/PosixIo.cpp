#include "platform/posix/PosixIo.h"

#include "platform/posix/PosixCalls.h"

#include <algorithm>
#include <array>

namespace quillmark {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Hands what is left of bytes to write(data, size, done), done being the count written before,
// until every byte is written.
template <typename TWrite> bool WriteLooping(std::string_view bytes, TWrite write) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written =
            RetryOnInterrupt([&] { return write(bytes.data() + done, bytes.size() - done, done); });
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC; // a write that takes nothing has found no room
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads the bytes [start, end) of the file open as from, at offsets, and hands each chunk read to
// write(chunk, offset) until all are written.
template <typename TWrite> bool CopyLooping(int from, off_t start, off_t end, TWrite write) {
    std::array<char, kChunk> chunk;
    for (off_t at = start; at < end;) {
        const auto room = static_cast<size_t>(std::min<off_t>(end - at, kChunk));
        const ssize_t got =
            RetryOnInterrupt([&] { return PosixCalls().Pread(from, chunk.data(), room, at); });
        if (got == 0) {
            errno = EIO; // the file ended early
        }
        if (got <= 0 || !write(std::string_view(chunk.data(), static_cast<size_t>(got)), at)) {
            return false;
        }
        at += got;
    }
    return true;
}

} // namespace

bool WriteAll(int fd, std::string_view bytes) {
    return WriteLooping(bytes, [fd](const char* data, std::size_t size, std::size_t) {
        return PosixCalls().Write(fd, data, size);
    });
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
    return WriteLooping(bytes, [fd, offset](const char* data, std::size_t size, std::size_t done) {
        return PosixCalls().Pwrite(fd, data, size, offset + static_cast<off_t>(done));
    });
}

std::optional<std::string> ReadToEnd(int fd, std::size_t expectedSize) {
    std::string content(expectedSize, '\0');
    std::size_t filled = 0;
    std::array<char, kChunk> overflow;
    for (;;) {
        const bool full = filled == content.size();
        char* const into = full ? overflow.data() : content.data() + filled;
        const std::size_t room = full ? overflow.size() : content.size() - filled;
        const ssize_t got = RetryOnInterrupt([&] { return PosixCalls().Read(fd, into, room); });
        if (got < 0) {
            return std::nullopt;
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

bool CopyStart(int from, off_t size, int to) {
    return CopyLooping(from, 0, size,
                       [to](std::string_view chunk, off_t) { return WriteAll(to, chunk); });
}

bool CopyAt(int from, off_t size, int to) {
    return CopyRangeAt(from, 0, size, to, 0);
}

bool CopyRangeAt(int from, off_t start, off_t end, int to, off_t at) {
    return CopyLooping(from, start, end, [to, start, at](std::string_view chunk, off_t offset) {
        return WriteAllAt(to, chunk, at + (offset - start));
    });
}

} // namespace quillmark
