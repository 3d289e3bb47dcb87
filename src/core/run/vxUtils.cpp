#include "core/run/vxUtils.h"

#include "platform/DirSearch.h"
#include "platform/SaveNames.h"

#include <optional>
#include <string_view>

namespace quillmark {

namespace {

// True when path is a bare drive designator: "C:" on Windows; on POSIX the empty string ahead
// of the first "/" of an absolute path.
bool IsDriveDesignator(std::string_view path) {
#ifdef _WIN32
    return path.size() == 2 && path[1] == ':';
#else
    return path.empty();
#endif
}

bool EndsWithSeparator(std::string_view path) {
    return !path.empty() && path.back() == kPathSeparator;
}

// A mask names files of one folder: one that holds a separator would reach into others.
bool HoldsSeparator(std::string_view mask) {
#ifdef _WIN32
    return mask.find_first_of("/\\") != std::string_view::npos;
#else
    return mask.find('/') != std::string_view::npos;
#endif
}

// The path spelled as stored, or nothing when it does not resolve. On POSIX a path can resolve
// to the empty string (the bare designator, the head of "/src"), which is why "does not
// resolve" is not the empty string here. The empty path is taken as the head of an absolute
// path: a caller that holds a path of its own rejects the empty one first.
std::optional<std::string> ResolvePath(std::string_view path) {
    const bool trailing = EndsWithSeparator(path);
    const std::string_view stripped = trailing ? path.substr(0, path.size() - 1) : path;
    std::optional<std::string> result;
    if (IsDriveDesignator(stripped)) {
        std::string folder(stripped);
        folder.push_back(kPathSeparator);
        if (DirectoryExists(folder)) {
            result = std::string(stripped);
        }
    } else {
        TSearchRec rec;
        const std::size_t cut = stripped.rfind(kPathSeparator);
        // A path without a separator has no head to resolve: it is relative. Each component
        // is looked up by its exact name, never as a pattern.
        if (cut != std::string_view::npos && FindExactName(std::string(stripped), faAnyFile, rec)) {
            result = ResolvePath(stripped.substr(0, cut));
            if (result) {
                result->push_back(kPathSeparator);
                result->append(rec.Name);
            }
        }
    }
    if (result && trailing) {
        result->push_back(kPathSeparator);
    }
    return result;
}

// The root as the list is built from it: resolved, without a trailing separator.
std::optional<std::string> ResolveRoot(const std::string& root) {
    if (root.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> resolved = ResolvePath(root);
    if (resolved && EndsWithSeparator(*resolved)) {
        resolved->pop_back();
    }
    return resolved;
}

#ifdef _WIN32
// Every entry, as the folder pass asks for it.
constexpr std::string_view kEveryName = "*.*";

// AddMatchingFiles over one growing path: folder is extended for each entry and each
// subfolder and cut back again, so a name is built only once, when it goes into the list.
void AddMatchingFilesIn(std::string& folder, const std::string& mask, TStringList& list) {
    const std::size_t folderSize = folder.size();
    folder.push_back(kPathSeparator);
    const std::size_t prefixSize = folder.size();
    TDirSearch search;
    TSearchRec rec;

    folder.append(mask);
    bool found = search.FindFirst(folder, faAnyFile, rec);
    folder.resize(prefixSize);
    for (; found; found = search.FindNext(rec)) {
        if ((rec.Attr & faDirectory) == 0 && !IsSaveHelperName(rec.Name)) {
            folder.append(rec.Name);
            list.Add(folder);
            folder.resize(prefixSize);
        }
    }
    search.FindClose();

    folder.append(kEveryName);
    found = search.FindFirst(folder, faDirectory, rec);
    folder.resize(prefixSize);
    for (; found; found = search.FindNext(rec)) {
        if ((rec.Attr & faDirectory) != 0 && !rec.Name.starts_with('.')) {
            folder.append(rec.Name);
            AddMatchingFilesIn(folder, mask, list);
            folder.resize(prefixSize);
        }
    }
    search.FindClose();

    folder.resize(folderSize);
}
#else
// The same two searches of each folder, made by the platform's walk in one read of it.
void AddMatchingFilesIn(std::string& folder, const std::string& mask, TStringList& list) {
    WalkMatchingFiles(folder, mask, list);
}
#endif

} // namespace

std::string StripTrailingBackslash(const std::string& path) {
    return EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path;
}

std::string GetTruePathName(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    return ResolvePath(path).value_or(std::string());
}

void AddMatchingFiles(const std::string& folder, const std::string& mask, TStringList& list) {
    if (HoldsSeparator(mask)) {
        return;
    }
    std::string path = folder;
    AddMatchingFilesIn(path, mask, list);
}

bool RootFolderExists(const std::string& root) {
    const std::optional<std::string> folder = ResolveRoot(root);
    if (!folder) {
        return false;
    }
    std::string path = *folder;
    path.push_back(kPathSeparator);
    return DirectoryExists(path);
}

void BuildFileList(const std::string& root, const std::string& mask, TStringList& list) {
    list.Clear();
    if (const std::optional<std::string> folder = ResolveRoot(root)) {
        AddMatchingFiles(*folder, mask, list);
    }
}

} // namespace quillmark
