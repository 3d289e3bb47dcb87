// The walk of a folder tree that the file list makes. The platform reads the folders; a
// visitor, the program's own policy, says which of their entries it takes as files and which
// folders the walk enters, and is told of each file taken.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

class TFolderTreeVisitor {
public:
    virtual ~TFolderTreeVisitor() = default;

    // The name pattern of the entries offered as files, with the wildcards and the matching of
    // a search over wildcards (TDirSearch).
    virtual std::string_view FilePattern() const = 0;
    // Whether an entry whose name matches the pattern is taken as a file; attr holds the
    // attribute bits the walk knows of it (see WalkFolderTree).
    virtual bool TakesFile(std::string_view name, unsigned attr) const = 0;
    // Whether the walk enters an entry as a folder; attr as for TakesFile.
    virtual bool EntersFolder(std::string_view name, unsigned attr) const = 0;
    // A file taken, by its full path: the folder's path, a separator and the entry's name.
    virtual void FoundFile(const std::string& path) = 0;
};

// Walks the tree below folder (no trailing separator; "" is the POSIX root "/"), depth first:
// in each folder, the visitor is told of each file it takes, then each folder it enters is
// walked at once, whole, before the next. Nothing is reported: a folder that cannot be opened,
// read or searched contributes nothing and the rest of the tree is still walked. folder is
// extended while the walk runs and is given back as it came.
//
// POSIX: one read of each folder, through its descriptor, gives both; files and folders each
// come in name-byte order. Offered as files are regular files and links to them, as folders
// only folders that are no link. The visitor is asked before the walk looks at an entry
// beyond what the folder's read gave, with the bits known then: faDirectory for a folder and
// faHidden for a name beginning with "."; an entry whose kind the read does not tell is
// offered as both, and the file system is asked about an entry only when the visitor would
// take it. Each folder is read whole and closed before the walk goes below it; paths of any
// length are reached, with a bounded number of descriptors open at once whatever the depth.
//
// Windows: two searches of each folder, one for the pattern and one for every name, each in
// the order the file system gives, with every attribute bit the search delivers; junctions and
// folder links are not offered.
void WalkFolderTree(std::string& folder, TFolderTreeVisitor& visitor);

} // namespace quillmark
