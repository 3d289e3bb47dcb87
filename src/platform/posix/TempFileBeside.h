// A file of the save's own beside the file it saves, owned by one object from its creation
// through its writing to its commit: the temporary file that replaces the original, and the
// backup of the old content while the original is written in place.
#pragma once

#include "platform/SaveNames.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixPlace.h"

#include <fcntl.h>
#include <sys/types.h>

#include <string>

namespace quillmark {

// A new file in the folder of a place. Until it is committed it is this object's: when the
// object is destroyed, a named one is removed (before its descriptor is closed) and an unnamed
// one simply vanishes with its descriptor. The place must outlive the object.
class TTempFileBeside {
public:
    // Creates a new file for writing beside place, under the first name that newName gives and
    // no file has taken. Valid() is false (errno set) when none can be made.
    TTempFileBeside(const TPlace& place, const TNewName& newName, mode_t mode);
#ifdef O_TMPFILE
    // Creates a file without a name in the place's folder, which gets its name at its commit
    // (LinkAs). Valid() is false (errno set) where the system or the file system makes none.
    TTempFileBeside(const TPlace& place, mode_t mode);
#endif
    ~TTempFileBeside();
    TTempFileBeside(const TTempFileBeside&) = delete;
    TTempFileBeside& operator=(const TTempFileBeside&) = delete;

    bool Valid() const {
        return FFile.Valid();
    }
    int Get() const {
        return FFile.Get();
    }
    // The file's name relative to the place's folder: empty while it has none.
    const std::string& Name() const {
        return FName;
    }
    // Closes the descriptor now and tells whether the close succeeded.
    bool Close() {
        return FFile.Close();
    }

    // Commits the named file by renaming it over target, a name relative to the same folder.
    // False, the file still this object's, when the rename fails.
    bool RenameOver(const char* target);
    // How an exchange with the target ended.
    enum class TExchange { Done, Unsupported, Failed };
    // Commits the named file by exchanging it with target in one step (a name relative to the
    // same folder): target then leads to it, and Name() to what target led to, which is not this
    // object's. Unsupported where the system or the file system has no exchange, Failed (errno
    // set) when it is refused; the file is then still this object's, nothing changed.
    TExchange ExchangeWith(const char* target);
#ifdef O_TMPFILE
    // Gives the unnamed file the first name that newName gives and no file has taken; it stays
    // this object's, to remove or keep. False, the file still without a name, when none can be
    // had.
    bool LinkAs(const TNewName& newName);
#endif
    // Commits the named file under the name it has: it stays.
    void Keep() {
        FOwned = false;
    }
    // Removes the named file now, before the object goes. False (errno set) when the removal
    // fails: the file then stays where Name() says, no longer this object's, for the caller to
    // tell about. True for an unnamed file, which vanishes with its descriptor.
    bool Remove();

private:
    const TPlace& FPlace;
    TDescriptor FFile;
    std::string FName;
    // The named file is this object's to remove.
    bool FOwned = false;
};

// Exchanges the names a and b of the place's folder in one step (renameat2 with
// RENAME_EXCHANGE); what the call gives, -1 with ENOSYS where the system has no exchange.
int ExchangeNames(const TPlace& place, const char* a, const char* b);

} // namespace quillmark
