#include "platform/SaveNames.h"

#ifdef _WIN32
#include <process.h>
#define QUILLMARK_GETPID _getpid
#else
#include <pthread.h>
#include <unistd.h>
#define QUILLMARK_GETPID getpid
#endif

#include <atomic>
#include <cstddef>

namespace quillmark {

namespace {

constexpr std::string_view kPrefix = ".quillmark-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kBackupSuffix = ".bak";
// The longest name most file systems take.
constexpr std::size_t kNameMax = 255;

// The process id, asked for once per process rather than once per name: a forked child asks
// again.
std::atomic<long> processId{0};

long ProcessId() {
    long id = processId.load();
    if (id == 0) {
#ifndef _WIN32
        static const int registered =
            ::pthread_atfork(nullptr, nullptr, [] { processId.store(0); });
        static_cast<void>(registered);
#endif
        id = static_cast<long>(QUILLMARK_GETPID());
        processId.store(id);
    }
    return id;
}

// ".quillmark-PID-N", N new on each call.
std::string UniqueStem() {
    static std::atomic<unsigned> counter{0};
    return std::string(kPrefix) + std::to_string(ProcessId()) + '-' +
           std::to_string(counter.fetch_add(1));
}

} // namespace

std::string TemporaryFileName() {
    return UniqueStem() + std::string(kTemporarySuffix);
}

std::string BackupFileName(std::string_view targetName) {
    std::string name = UniqueStem();
    if (name.size() + 1 + targetName.size() + kBackupSuffix.size() <= kNameMax) {
        name += '-';
        name += targetName;
    }
    return name + std::string(kBackupSuffix);
}

bool IsSaveHelperName(std::string_view name) {
    return name.size() > kPrefix.size() + kBackupSuffix.size() && name.starts_with(kPrefix) &&
           (name.ends_with(kTemporarySuffix) || name.ends_with(kBackupSuffix));
}

} // namespace quillmark
