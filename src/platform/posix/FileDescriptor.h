// An open descriptor that closes itself, through the calls in use, when it goes out of scope.
#pragma once

#include "platform/posix/PosixCalls.h"

namespace quillmark {

// Closes a descriptor when it goes out of scope, unless it was closed explicitly.
class TDescriptor {
public:
    explicit TDescriptor(int fd = -1) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) {
            PosixCalls().Close(FFd);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    void Reset(int fd) {
        if (FFd >= 0) {
            PosixCalls().Close(FFd);
        }
        FFd = fd;
    }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return PosixCalls().Close(fd) == 0;
    }

private:
    int FFd;
};

} // namespace quillmark
