// Which file a name leads to: device and inode on POSIX, volume and file index on Windows.
#pragma once

#include <cstdint>
#include <functional>

namespace quillmark {

struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

struct TFileIdentityHash {
    std::size_t operator()(const TFileIdentity& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.file * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

} // namespace quillmark
