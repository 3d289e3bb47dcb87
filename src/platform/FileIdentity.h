// Which file a name leads to: device and inode on POSIX, volume and file index on Windows.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_set>

namespace quillmark {

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t File = 0;
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

struct TFileIdentityHash {
    std::size_t operator()(const TFileIdentity& id) const noexcept {
        return std::hash<std::uint64_t>{}(id.File * 0x9E3779B97F4A7C15ull ^ id.Device);
    }
};

// The files one run has taken on, by identity, so that a file reached under several names is
// rewritten once. Shared by the run's workers.
class TRewrittenFiles {
public:
    // Records id and gives true, or gives false when id is recorded already (the file was
    // taken on under another name).
    bool Claim(const TFileIdentity& id) {
        const std::lock_guard lock(FMutex);
        return FFiles.insert(id).second;
    }
    // Records the identity a file has after its save (a replace gives it a new one).
    void Record(const TFileIdentity& id) {
        const std::lock_guard lock(FMutex);
        FFiles.insert(id);
    }

private:
    std::mutex FMutex;
    std::unordered_set<TFileIdentity, TFileIdentityHash> FFiles;
};

} // namespace quillmark
