// Windows-only test helpers: folders, attributes, folder links and the ANSI spelling of a
// non-ASCII letter, all through the ANSI file calls that the program itself uses.
#pragma once

#include <string>

namespace quillmark::test {

// True when the program runs under Wine rather than on Windows itself.
bool RunningUnderWine();

// Creates a folder; false when that fails.
bool MakeFolder(const std::string& path);

// Sets the attributes of path and tells whether the file system kept all of them (Wine keeps
// the hidden and system attributes only where the file system has extended attributes).
bool SetAttributes(const std::string& path, unsigned attributes);

// The attributes of path as the system reports them, INVALID_FILE_ATTRIBUTES when it cannot.
unsigned AttributesOf(const std::string& path);

// A link to a folder, made for the life of the object: a symbolic link where the system makes
// one, or under Wine (which does not) a link on the host's file system, which Wine shows as a
// folder with the reparse-point attribute. Made() is false when neither could be made.
class TFolderLink {
public:
    TFolderLink(const std::string& target, const std::string& link);
    ~TFolderLink();
    TFolderLink(const TFolderLink&) = delete;
    TFolderLink& operator=(const TFolderLink&) = delete;

    bool Made() const { return made_; }

private:
    std::string link_;
    bool made_ = false;
};

// "é" (U+00E9) in the ANSI code page, or empty when that code page has no such letter.
std::string AnsiSmallEAcute();

} // namespace quillmark::test
