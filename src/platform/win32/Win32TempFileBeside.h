// A file of the save's own beside the file it saves, owned by one object from its creation
// through its writing to its commit: the temporary file that replaces the original, and the
// copy that becomes the backup of the old content while the original is written in place.
#pragma once

#include "platform/SaveNames.h"
#include "platform/win32/Win32Handle.h"

#include <string>

namespace quillmark {

// A new file beside a target. Until it is committed it is this object's: when the object is
// destroyed, it is closed and deleted.
class TTempFileBeside {
public:
    // Creates a new file beside target (a full name) and opens it for writing, under the first
    // name that newName gives and no file has taken. Valid() is false when none can be made.
    TTempFileBeside(const std::string& target, const TNewName& newName);
    ~TTempFileBeside();
    TTempFileBeside(const TTempFileBeside&) = delete;
    TTempFileBeside& operator=(const TTempFileBeside&) = delete;

    bool Valid() const { return FFile.Valid(); }
    HANDLE Get() const { return FFile.Get(); }
    // The file's full name.
    const std::string& Name() const { return FName; }
    // Closes the handle now and tells whether the close succeeded.
    bool Close() { return FFile.Close(); }

    // Commits the closed file by renaming it, beside the target, to the first name that newName
    // gives and no file has taken; Name() is then the new one. False, the file still this
    // object's under its old name, when none can be had.
    bool RenameAs(const TNewName& newName);
    // Commits the file as it is: another call has moved it or moves it, or it stays.
    void Keep() { FOwned = false; }

private:
    const std::string FTarget;
    THandle FFile;
    std::string FName;
    // The file is this object's to delete.
    bool FOwned = false;
};

// The name of another entry of the folder that holds fileName.
std::string SiblingOf(const std::string& fileName, const std::string& name);

} // namespace quillmark
