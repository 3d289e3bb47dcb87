// The files one run has taken on, so that a file reached under several names is rewritten once.
#pragma once

#include "platform/FileIdentity.h"

#include <mutex>
#include <unordered_set>

namespace quillmark {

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
