// The loops of reads and writes over an open descriptor that a save needs, through the calls
// in use.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

// Makes the call again for as long as it fails with EINTR (a signal came before anything was
// moved) and gives what the last call gave, errno as it left it.
template <typename TCall> auto RetryOnInterrupt(TCall call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

// Writes bytes at the file position, looping on a short write. False (errno set) when a write
// fails or writes nothing.
bool WriteAll(int fd, std::string_view bytes);

// Writes bytes at offset, looping on a short write. False as for WriteAll.
bool WriteAllAt(int fd, std::string_view bytes, off_t offset);

// Reads from the file position to the end. Up to expectedSize bytes go straight into the
// content; once it is full, the next read goes to a chunk buffer of its own: for a file of the
// expected size it finds the end, so the content stays in the one allocation of its exact
// size. Nothing when a read fails (std::bad_alloc passes through).
std::optional<std::string> ReadToEnd(int fd, std::size_t expectedSize);

// Copies the first size bytes of the file open as from (read at offsets, its position left as
// it is) to the position of the file open as to. False (errno set) when a read or a write
// fails, or the file ends early.
bool CopyStart(int from, off_t size, int to);

// The same, each byte written at its own offset in the file open as to.
bool CopyAt(int from, off_t size, int to);

// Copies the bytes [start, end) of the file open as from to the file open as to, at offset at
// there. False as for CopyStart.
bool CopyRangeAt(int from, off_t start, off_t end, int to, off_t at);

} // namespace quillmark
