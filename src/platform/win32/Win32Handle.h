// An open file handle that closes itself when it goes out of scope.
#pragma once

#include "platform/win32/Win32.h"

namespace quillmark {

// Closes a file handle when it goes out of scope, unless it was closed explicitly.
class THandle {
public:
    explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : FHandle(handle) {}
    ~THandle() {
        if (Valid()) {
            ::CloseHandle(FHandle);
        }
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE handle) {
        if (Valid()) {
            ::CloseHandle(FHandle);
        }
        FHandle = handle;
    }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close() {
        const HANDLE handle = FHandle;
        FHandle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE FHandle;
};

} // namespace quillmark
