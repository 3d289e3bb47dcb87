#include "platform/SaveMoments.h"

#include <atomic>

namespace quillmark {

namespace {

std::atomic<TSaveMomentHook> momentHook{nullptr};

} // namespace

void SetSaveMomentHook(TSaveMomentHook hook) noexcept {
    momentHook.store(hook);
}

void ReachSaveMoment(TSaveMoment moment, const std::string& fileName) {
    if (const TSaveMomentHook hook = momentHook.load()) {
        hook(moment, fileName);
    }
}

} // namespace quillmark
