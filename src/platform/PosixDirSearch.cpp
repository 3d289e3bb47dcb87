#include "platform/DirSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmark {

namespace {

constexpr unsigned kSpecialAttributes = faHidden | faSysFile | faVolumeID | faDirectory;

char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" matches any run of characters, "?" exactly one, any other character itself, ASCII letters
// without regard to case. Only the latest "*" is ever retried, one name position further each
// time, so the work stays within the product of the two lengths.
bool MatchesWildcards(std::string_view mask, std::string_view name) {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t afterStar = kNoStar; // mask position after the latest "*"
    std::size_t starName = 0;        // name position where that "*" match ends for now
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            afterStar = ++m;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++m;
            ++n;
        } else if (afterStar != kNoStar) {
            m = afterStar;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

// The wildcard rules plus one: a mask that ends in ".*" also matches a name without a dot, so
// "*.*" matches every name. An empty mask matches nothing.
bool MatchesMask(std::string_view mask, std::string_view name) {
    if (mask.empty()) {
        return false;
    }
    if (MatchesWildcards(mask, name)) {
        return true;
    }
    return mask.ends_with(".*") && name.find('.') == std::string_view::npos &&
           MatchesWildcards(mask.substr(0, mask.size() - 2), name);
}

bool HasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

// The attribute bits of a folder or regular file (as the link's target, for a link).
unsigned AttributesOf(const struct stat& info, std::string_view name) {
    unsigned attr = 0;
    if (S_ISDIR(info.st_mode)) {
        attr |= faDirectory;
    } else if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        attr |= faReadOnly;
    }
    if (name.starts_with('.')) {
        attr |= faHidden;
    }
    return attr;
}

bool IsEntryKind(const struct stat& info) {
    return S_ISDIR(info.st_mode) || S_ISREG(info.st_mode);
}

bool Wanted(unsigned attr, unsigned wanted) {
    return (attr & kSpecialAttributes & ~wanted) == 0;
}

// An entry of an open folder as a search over wildcards sees it: a folder or a regular file,
// or a link to a regular file; anything else (links to folders, broken links, FIFOs, sockets,
// devices, entries that cannot be examined) is no entry.
std::optional<unsigned> ListedAttributes(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        if (::fstatat(folder, name, &info, 0) != 0 || !S_ISREG(info.st_mode)) {
            return std::nullopt;
        }
    }
    if (!IsEntryKind(info)) {
        return std::nullopt;
    }
    return AttributesOf(info, name);
}

// The wanted entries of folder whose names match mask, sorted by name bytes. The folder is
// read whole and closed again; a folder that cannot be opened has no entries, and one whose
// reading fails part way has those read so far.
std::vector<TSearchRec> ReadFolder(const std::string& folder, std::string_view mask,
                                   unsigned wanted) {
    std::vector<TSearchRec> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return entries;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            !MatchesMask(mask, name)) {
            continue;
        }
        const std::optional<unsigned> attr = ListedAttributes(fd, name);
        if (attr && Wanted(*attr, wanted)) {
            entries.push_back({name, *attr});
        }
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return entries;
}

// The one entry named by path, spelled as given, links followed: a folder or a regular file.
std::vector<TSearchRec> LookUp(const std::string& path, std::string_view name, unsigned wanted) {
    std::vector<TSearchRec> entries;
    struct stat info {};
    if (name.empty() || ::stat(path.c_str(), &info) != 0 || !IsEntryKind(info)) {
        return entries;
    }
    const unsigned attr = AttributesOf(info, name);
    if (Wanted(attr, wanted)) {
        entries.push_back({std::string(name), attr});
    }
    return entries;
}

} // namespace

struct TDirSearch::TState {
    std::vector<TSearchRec> entries;
    std::size_t next = 0;
};

TDirSearch::TDirSearch() : state_(std::make_unique<TState>()) {}

TDirSearch::~TDirSearch() = default;

bool TDirSearch::FindFirst(const std::string& pattern, unsigned attr, TSearchRec& rec) {
    FindClose();
    const std::size_t cut = pattern.rfind(kPathSeparator);
    const std::string_view name = cut == std::string::npos
                                      ? std::string_view(pattern)
                                      : std::string_view(pattern).substr(cut + 1);
    if (HasWildcards(name)) {
        // The folder part of "/*.java" is the root; a pattern without one means the current
        // folder.
        const std::string folder = cut == std::string::npos ? "."
                                   : cut == 0               ? "/"
                                                            : pattern.substr(0, cut);
        state_->entries = ReadFolder(folder, name, attr);
    } else {
        state_->entries = LookUp(pattern, name, attr);
    }
    return FindNext(rec);
}

bool TDirSearch::FindNext(TSearchRec& rec) {
    if (state_->next >= state_->entries.size()) {
        return false;
    }
    rec = std::move(state_->entries[state_->next++]);
    return true;
}

void TDirSearch::FindClose() {
    std::vector<TSearchRec>().swap(state_->entries);
    state_->next = 0;
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace quillmark
