#include "platform/posix/TempFileBeside.h"

#include "platform/posix/PosixCalls.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio> // RENAME_EXCHANGE

namespace quillmark {

namespace {

#ifdef RENAME_EXCHANGE
constexpr unsigned kExchange = RENAME_EXCHANGE;
#else
constexpr unsigned kExchange = 1u << 1; // Linux's value; renameat2 fails with ENOSYS here
#endif

TNameTry TryOutcome(bool done) {
    return done ? TNameTry::Done : errno == EEXIST ? TNameTry::Taken : TNameTry::Failed;
}

} // namespace

TTempFileBeside::TTempFileBeside(const TPlace& place, const TNewName& newName, mode_t mode)
    : FPlace(place) {
    FOwned = TryFreshNames(newName, [&](const std::string& fresh) {
        FName = place.at.Sibling(fresh);
        FFile.Reset(PosixCalls().Openat(place.Folder(), FName.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        return TryOutcome(FFile.Valid());
    });
}

#ifdef O_TMPFILE
TTempFileBeside::TTempFileBeside(const TPlace& place, mode_t mode)
    : FPlace(place), FFile(PosixCalls().Openat(place.Folder(), place.at.Sibling(".").c_str(),
                                               O_TMPFILE | O_WRONLY | O_CLOEXEC, mode)) {}
#endif

TTempFileBeside::~TTempFileBeside() {
    if (FOwned) {
        PosixCalls().Unlinkat(FPlace.Folder(), FName.c_str(), 0);
    }
}

bool TTempFileBeside::Remove() {
    if (!FOwned) {
        return true;
    }
    FOwned = false;
    return PosixCalls().Unlinkat(FPlace.Folder(), FName.c_str(), 0) == 0;
}

bool TTempFileBeside::RenameOver(const char* target) {
    if (PosixCalls().Renameat(FPlace.Folder(), FName.c_str(), FPlace.Folder(), target) != 0) {
        return false;
    }
    FOwned = false;
    return true;
}

TTempFileBeside::TExchange TTempFileBeside::ExchangeWith(const char* target) {
    if (ExchangeNames(FPlace, FName.c_str(), target) == 0) {
        FOwned = false;
        return TExchange::Done;
    }
    // EINVAL or EOPNOTSUPP: a file system without the exchange; ENOSYS: a system without it.
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? TExchange::Unsupported
                                                                     : TExchange::Failed;
}

int ExchangeNames(const TPlace& place, const char* a, const char* b) {
    return PosixCalls().Renameat2(place.Folder(), a, place.Folder(), b, kExchange);
}

#ifdef O_TMPFILE
bool TTempFileBeside::LinkAs(const TNewName& newName) {
    // A name through /proc needs no privilege, which AT_EMPTY_PATH would.
    const std::string self = "/proc/self/fd/" + std::to_string(FFile.Get());
    const bool named = TryFreshNames(newName, [&](const std::string& fresh) {
        FName = FPlace.at.Sibling(fresh);
        return TryOutcome(PosixCalls().Linkat(AT_FDCWD, self.c_str(), FPlace.Folder(),
                                              FName.c_str(), AT_SYMLINK_FOLLOW) == 0);
    });
    if (!named) {
        FName.clear();
    }
    FOwned = named;
    return named;
}
#endif

} // namespace quillmark
