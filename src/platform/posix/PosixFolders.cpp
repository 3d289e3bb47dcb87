#include "platform/posix/PosixFolders.h"

#include "platform/posix/PosixCalls.h"
#include "platform/posix/PosixPathAt.h"

#include <fcntl.h>
#include <linux/openat2.h>

#include <algorithm>
#include <cerrno>

namespace quillmark {

namespace {

// Opens path, a folder relative to the folder at, passing through no link on the way; -1
// (errno set) on failure. Where openat2 is missing or the path is too long for one call, the
// folders are opened one by one.
int OpenFolderBelow(int at, const std::string& path) {
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const int fd = PosixCalls().Openat2(at, path.c_str(), &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != ENAMETOOLONG)) {
        return fd;
    }
    int folder = at;
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        const std::string component = path.substr(begin, end - begin);
        // With O_DIRECTORY, O_NOFOLLOW refuses a link (ENOTDIR) instead of opening the link.
        const int next = OpenatStepping(folder, component.c_str(),
                                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, at);
        if (next < 0) {
            return -1;
        }
        folder = next;
        begin = end + 1;
    }
    return folder;
}

TFolderRef Shared(int fd) {
    return fd >= 0 ? std::make_shared<const TDescriptor>(fd) : nullptr;
}

// The last folder of listed files a thread opened, and the root it was reached from.
struct TFolderCache {
    std::string rootPath;
    TFolderRef root;
    std::string folderPath;
    TFolderRef folder;
};
thread_local TFolderCache folderCache;

} // namespace

TFolderRef ListedFolder(std::string_view root, std::string_view folderBelow) {
    TFolderCache& cache = folderCache;
    const std::size_t pathSize = root.size() + 1 + folderBelow.size();
    if (cache.folder && cache.folderPath.size() == pathSize && cache.folderPath.starts_with(root) &&
        cache.folderPath[root.size()] == '/' &&
        std::string_view(cache.folderPath).substr(root.size() + 1) == folderBelow) {
        return cache.folder;
    }
    if (!cache.root || cache.rootPath != root) {
        cache.rootPath = root;
        // The root's own path may be longer than PATH_MAX.
        const TPathAt at(root.empty() ? std::string("/") : cache.rootPath + "/.");
        cache.root = Shared(at.Valid() ? PosixCalls().Openat(at.Folder(), at.Name().c_str(),
                                                             O_PATH | O_DIRECTORY | O_CLOEXEC, 0)
                                       : -1);
        if (!cache.root) {
            return nullptr;
        }
    }
    cache.folder = Shared(OpenFolderBelow(cache.root->Get(), std::string(folderBelow)));
    cache.folderPath.assign(root).append(1, '/').append(folderBelow);
    return cache.folder;
}

} // namespace quillmark
