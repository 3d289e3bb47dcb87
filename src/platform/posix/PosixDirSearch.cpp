#include "platform/DirSearch.h"

#include "core/text/TStringList.h"
#include "platform/SaveNames.h"
#include "platform/posix/PosixCalls.h"
#include "platform/posix/PosixPathAt.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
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

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The file-system facts of path (links followed), reached whatever its length.
bool StatPath(const std::string& path, struct stat& info) {
    const TPathAt at(path);
    return at.Valid() && PosixCalls().Fstatat(at.Folder(), at.Name().c_str(), &info, 0) == 0;
}

// Opens the folder name relative to folder (a descriptor or AT_FDCWD) for reading; extraFlags
// are added to the open's flags. nullptr when it cannot be opened.
DIR* OpenFolderStream(int folder, const char* name, int extraFlags) {
    const int fd =
        PosixCalls().Openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags, 0);
    if (fd < 0) {
        return nullptr;
    }
    DIR* stream = PosixCalls().Fdopendir(fd);
    if (stream == nullptr) {
        PosixCalls().Close(fd);
    }
    return stream;
}

// An entry of an open folder as a search over wildcards sees it: a folder or a regular file,
// or a link to a regular file; anything else (links to folders, broken links, FIFOs, sockets,
// devices, entries that cannot be examined) is no entry.
std::optional<unsigned> ListedAttributes(int folder, const char* name) {
    struct stat info {};
    if (PosixCalls().Fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        if (PosixCalls().Fstatat(folder, name, &info, 0) != 0 || !S_ISREG(info.st_mode)) {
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
    const TPathAt at(folder);
    DIR* dir = at.Valid() ? OpenFolderStream(at.Folder(), at.Name().c_str(), 0) : nullptr;
    if (dir == nullptr) {
        return entries;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* entry = PosixCalls().Readdir(dir)) {
        const char* name = entry->d_name;
        if (IsDotOrDotDot(name) || !MatchesMask(mask, name)) {
            continue;
        }
        const std::optional<unsigned> attr = ListedAttributes(fd, name);
        if (attr && Wanted(*attr, wanted)) {
            entries.push_back({name, *attr});
        }
    }
    PosixCalls().Closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TSearchRec& a, const TSearchRec& b) { return a.Name < b.Name; });
    return entries;
}

// The entry named by path, spelled as given (name is its last component), links followed: a
// folder or a regular file, when delivered for the wanted set.
bool LookUpEntry(const std::string& path, std::string_view name, unsigned wanted, TSearchRec& rec) {
    struct stat info {};
    if (name.empty() || !StatPath(path, info) || !IsEntryKind(info)) {
        return false;
    }
    const unsigned attr = AttributesOf(info, name);
    if (!Wanted(attr, wanted)) {
        return false;
    }
    rec.Name = name;
    rec.Attr = attr;
    return true;
}

// The part of a pattern after its last separator.
std::string_view LastComponent(const std::string& pattern) {
    const std::size_t cut = pattern.rfind(kPathSeparator);
    return cut == std::string::npos ? std::string_view(pattern)
                                    : std::string_view(pattern).substr(cut + 1);
}

// The one entry named by path, spelled as given, links followed: a folder or a regular file.
std::vector<TSearchRec> LookUp(const std::string& path, std::string_view name, unsigned wanted) {
    std::vector<TSearchRec> entries;
    TSearchRec rec;
    if (LookUpEntry(path, name, wanted, rec)) {
        entries.push_back(std::move(rec));
    }
    return entries;
}

// The walk behind WalkMatchingFiles. Each level of the current path has its own buffers, kept
// for the next folder at that depth, so that reading a folder allocates nothing per entry: the
// names it keeps go one after another into one string. A folder with subfolders keeps a
// descriptor of its own (an anchor) while the walk is below it, so that each subfolder is
// opened relative to it; only the anchors of the deepest kAnchorLevels levels stay open, and a
// folder whose anchor was given up is found again through its path.
class TTreeWalk {
public:
    TTreeWalk(std::string& path, std::string_view mask, TStringList& list)
        : path_(path), mask_(mask), list_(list) {}
    TTreeWalk(const TTreeWalk&) = delete;
    TTreeWalk& operator=(const TTreeWalk&) = delete;

    void Run() { ListFolder(0); }

private:
    static constexpr std::size_t kAnchorLevels = 8;
    static constexpr int kNoAnchor = -1;
    // An anchor only names its folder: it reads nothing.
    static constexpr int kAnchorFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

    // A kept name: its place in the level's names.
    struct TName {
        std::size_t offset;
        std::size_t size;
    };
    struct TLevel {
        std::string names;
        std::vector<TName> files;
        std::vector<TName> folders;
        std::size_t pathSize = 0; // the length of the folder's path
        int anchor = kNoAnchor;
    };

    std::string_view NameOf(const TLevel& level, TName name) const {
        return std::string_view(level.names).substr(name.offset, name.size);
    }

    void SortByName(TLevel& level, std::vector<TName>& names) const {
        std::sort(names.begin(), names.end(),
                  [&](TName a, TName b) { return NameOf(level, a) < NameOf(level, b); });
    }

    TLevel& Level(std::size_t depth) {
        if (depth == levels_.size()) {
            levels_.emplace_back();
        }
        return levels_[depth];
    }

    // The folder itself: the root is opened through its path (a link is followed there); a
    // subfolder relative to its parent's anchor, and never through a link.
    DIR* Open(std::size_t depth) {
        if (depth == 0) {
            const TPathAt at(path_.empty() ? std::string("/") : path_);
            return at.Valid() ? OpenFolderStream(at.Folder(), at.Name().c_str(), 0) : nullptr;
        }
        const int parent = Anchor(depth - 1);
        if (parent == kNoAnchor) {
            return nullptr;
        }
        const char* name = path_.c_str() + levels_[depth - 1].pathSize + 1;
        return OpenFolderStream(parent, name, O_NOFOLLOW);
    }

    // The anchor of the folder at depth, opened again through its path if it was given up.
    int Anchor(std::size_t depth) {
        TLevel& level = levels_[depth];
        if (level.anchor == kNoAnchor) {
            const std::string folder = path_.substr(0, level.pathSize);
            const TPathAt at(folder.empty() ? std::string("/") : folder);
            if (at.Valid()) {
                SetAnchor(depth,
                          PosixCalls().Openat(at.Folder(), at.Name().c_str(),
                                              kAnchorFlags | (depth > 0 ? O_NOFOLLOW : 0), 0));
            }
        }
        return level.anchor;
    }

    void SetAnchor(std::size_t depth, int fd) {
        levels_[depth].anchor = fd < 0 ? kNoAnchor : fd;
        if (depth >= kAnchorLevels) {
            CloseAnchor(depth - kAnchorLevels);
        }
    }

    void CloseAnchor(std::size_t depth) {
        int& anchor = levels_[depth].anchor;
        if (anchor != kNoAnchor) {
            PosixCalls().Close(anchor);
            anchor = kNoAnchor;
        }
    }

    // Keeps name in the level as a file or a folder when a search would deliver it as such.
    // The entry's type is the read's own; only where that does not tell (an unknown type, or a
    // link, whose target decides) is the file system asked, and only for a name that could be
    // kept.
    void Keep(TLevel& level, int folder, const dirent& entry) {
        const char* name = entry.d_name;
        const bool fileName = MatchesMask(mask_, name) && !IsSaveHelperName(name);
        const bool folderName = name[0] != '.';
        if (!fileName && !folderName) {
            return;
        }
        bool file = entry.d_type == DT_REG;
        bool subfolder = entry.d_type == DT_DIR;
        if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
            struct stat info {};
            bool link = entry.d_type == DT_LNK;
            if (!link) {
                if (PosixCalls().Fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    return;
                }
                link = S_ISLNK(info.st_mode);
            }
            // Only a link to a regular file counts; links to folders are never entered.
            if (link && (!fileName || PosixCalls().Fstatat(folder, name, &info, 0) != 0)) {
                return;
            }
            file = S_ISREG(info.st_mode);
            subfolder = !link && S_ISDIR(info.st_mode);
        }
        std::vector<TName>* kept = file && fileName          ? &level.files
                                   : subfolder && folderName ? &level.folders
                                                             : nullptr;
        if (kept != nullptr) {
            const std::size_t size = std::strlen(name);
            kept->push_back({level.names.size(), size});
            level.names.append(name, size);
        }
    }

    // Reads the folder at depth whole into its level and closes it again. False when it gives
    // nothing: it cannot be opened, or its entries cannot be examined (no search permission).
    bool Read(std::size_t depth) {
        TLevel& level = Level(depth);
        level.names.clear();
        level.files.clear();
        level.folders.clear();
        level.pathSize = path_.size();
        DIR* dir = Open(depth);
        if (dir == nullptr) {
            return false;
        }
        const int fd = ::dirfd(dir);
        while (const dirent* entry = PosixCalls().Readdir(dir)) {
            if (!IsDotOrDotDot(entry->d_name)) {
                Keep(level, fd, *entry);
            }
        }
        struct stat info {};
        const bool searchable = (level.files.empty() && level.folders.empty()) ||
                                PosixCalls().Fstatat(fd, ".", &info, 0) == 0;
        if (searchable && !level.folders.empty()) {
            SetAnchor(depth, PosixCalls().Openat(fd, ".", kAnchorFlags, 0));
        }
        PosixCalls().Closedir(dir);
        return searchable;
    }

    void ListFolder(std::size_t depth) {
        if (!Read(depth)) {
            return;
        }
        TLevel& level = levels_[depth];
        path_.push_back(kPathSeparator);
        const std::size_t prefixSize = path_.size();
        SortByName(level, level.files);
        for (const TName name : level.files) {
            path_.append(NameOf(level, name));
            list_.Add(path_);
            path_.resize(prefixSize);
        }
        SortByName(level, level.folders);
        for (const TName name : level.folders) {
            path_.append(NameOf(level, name));
            ListFolder(depth + 1);
            path_.resize(prefixSize);
        }
        CloseAnchor(depth);
        path_.resize(prefixSize - 1);
    }

    std::string& path_;
    const std::string_view mask_;
    TStringList& list_;
    std::deque<TLevel> levels_; // a deque: a level stays in place while deeper ones are added
};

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
    const std::string_view name = LastComponent(pattern);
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

bool FindExactName(const std::string& path, unsigned attr, TSearchRec& rec) {
    return LookUpEntry(path, LastComponent(path), attr, rec);
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

void WalkMatchingFiles(std::string& folder, std::string_view mask, TStringList& list) {
    TTreeWalk(folder, mask, list).Run();
}

} // namespace quillmark
