// Reaches a path of any length, also one past PATH_MAX: a folder descriptor and the last
// component's name relative to it.
#pragma once

#include <string>

namespace quillmark {

class TPathAt {
public:
    // For a path shorter than PATH_MAX no descriptor is opened: the folder is AT_FDCWD and the
    // name the whole path, so a short path costs no extra call. A longer (absolute) path is
    // walked in pieces each shorter than PATH_MAX, holding at most two descriptors at a time,
    // and the folder is the one that holds the last component. Valid() is false (errno set)
    // when a folder on the way cannot be reached.
    explicit TPathAt(const std::string& path);
    // A name relative to an open folder, which the caller keeps open for the object's life;
    // Valid() is false when folder is negative (a failed open, errno set).
    TPathAt(int folder, std::string name);
    ~TPathAt();
    TPathAt(const TPathAt&) = delete;
    TPathAt& operator=(const TPathAt&) = delete;

    bool Valid() const { return FValid; }
    // A descriptor of the folder (opened with O_PATH), or AT_FDCWD.
    int Folder() const { return FFolder; }
    // The name to use with Folder(): the whole path, or its last component.
    const std::string& Name() const { return FName; }
    // The name of another entry of the same folder, to use with Folder(): for a short path the
    // path's folder part followed by name.
    std::string Sibling(const std::string& name) const;

private:
    int FFolder;
    bool FValid = true;
    bool FOwnsFolder = true;
    std::string FName;
    std::string FFolderPrefix;
};

} // namespace quillmark
