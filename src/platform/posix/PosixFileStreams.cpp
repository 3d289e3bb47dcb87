// TSourceFile on POSIX: the read of a file and its save, by replacement through a temporary
// file or, where that cannot keep the file what it is, in place after a backup.
//
// No edit that another program makes to the file during its save is lost. The file read (the
// old file) stays open from its read to the end of its save, so that every write to it shows
// in its size or modification time, by whichever name or descriptor it came.
//
// By replacement. The new text goes whole to a temporary file T beside the name. A read lease
// is taken on the old file: the system grants it only while nobody holds the file open for
// writing (if somebody does, the file is written in place instead, where its writes land in the
// one file), and breaks it as soon as somebody opens the file for writing, before any write.
// The name is looked at: it must still lead to the old file, unchanged. Then T and the name are
// exchanged in one step (renameat2 with RENAME_EXCHANGE): the name leads to T, and T's name to
// what the name led to. If that is not the old file (another program renamed a file of its own
// over the name), or the old file changed since its read, or the lease was broken, the names
// are exchanged back: the name leads again to what was written to it last, T goes, and the save
// fails as changed. Otherwise the old file's last name is removed and the file is looked at once
// more: a write in the instant before the removal puts its bytes, as they are then, back in the
// name's place through a fresh temporary file. A writer that opens the name after the exchange
// writes to T, which keeps the edit. Where the file system has no exchange, T is renamed over
// the name and the same looks follow (a file renamed over the name in the instant between the
// last look and the rename is lost there); without a lease (a file of another owner, a file
// system without leases) a writer that opened the old file before the replacement and writes
// only after its last look is not seen. A file of the save's own is removed only once it shows
// that nobody wrote to it; one that holds somebody's edit stays, named in the failure.
//
// In place. The old text goes whole to a backup beside, and the file is looked at again. The
// part of the new text past the old end is appended (O_APPEND, so that an append of another
// program that came first lies before it, not under it), the head is written over the old text,
// and the file must then hold nothing but the old size and this save's appends. If another
// program appended meanwhile, or renamed a file over the name, the old text is put back from the
// backup with every byte the others appended after it, in their order, and the save fails as
// changed. Only a write made in the instant of that putting back, or just before the cut of a
// text that got shorter, can still be lost.
#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/SaveGuard.h"
#include "platform/SaveMoments.h"
#include "platform/SaveNames.h"
#include "platform/posix/ExtendedAttributes.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixCalls.h"
#include "platform/posix/PosixIo.h"
#include "platform/posix/PosixPlace.h"
#include "platform/posix/TempFileBeside.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quillmark {

namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

TFileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The same file, not changed since: identity, size and modification time.
bool Unchanged(const struct stat& now, const struct stat& then) {
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// Creates a file that does not exist yet; removes it again if it cannot be written in full.
void CreateNew(const std::string& fileName, const TPlace& place, std::string_view bytes) {
    TDescriptor file(PosixCalls().Openat(place.Folder(), place.Name(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.Valid()) {
        throw EFCreateError(fileName, errno);
    }
    if (!WriteAll(file.Get(), bytes) || !file.Close()) {
        const EWriteError failure(fileName, errno);
        PosixCalls().Unlinkat(place.Folder(), place.Name(), 0);
        throw failure;
    }
}

// A read lease on the opened file for the time of its replacement. The system grants it only
// while nobody holds the file open for writing, and breaks it as soon as somebody opens it so
// (that open then waits until the lease goes): a writer that opened the old file by its name
// just before the replacement shows even before it writes. Where the system grants no lease at
// all (not the file's owner, a file system without leases), the replacement goes by the looks
// at the file alone.
class TWriteWatch {
public:
    explicit TWriteWatch(int fd) : FFd(fd) {
#ifdef F_SETLEASE
        // The break is told by a signal that is ignored unless handled, not by SIGIO, whose
        // default ends the program.
        if (PosixCalls().Fcntl(fd, F_SETSIG, SIGURG) == 0 &&
            PosixCalls().Fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            FHeld = true;
        } else {
            FWriterHoldsIt = errno == EAGAIN;
        }
#endif
    }
    ~TWriteWatch() {
#ifdef F_SETLEASE
        if (FHeld) {
            PosixCalls().Fcntl(FFd, F_SETLEASE, F_UNLCK);
        }
#endif
    }
    TWriteWatch(const TWriteWatch&) = delete;
    TWriteWatch& operator=(const TWriteWatch&) = delete;

    // Somebody held the file open for writing when the lease was asked for.
    bool WriterHoldsIt() const {
        return FWriterHoldsIt;
    }
    // Nobody has asked to open the file for writing since the lease was granted (true when
    // there is none).
    bool Quiet() const {
#ifdef F_SETLEASE
        return !FHeld || PosixCalls().Fcntl(FFd, F_GETLEASE, 0) == F_RDLCK;
#else
        return true;
#endif
    }

private:
    const int FFd;
    bool FHeld = false;
    bool FWriterHoldsIt = false;
};

} // namespace

class TSourceFile::TImpl {
public:
    explicit TImpl(const std::string& fileName, std::optional<std::string_view> root = {})
        : FName(fileName), FPlace(ListedPlace(fileName, root)) {
        if (FPlace.folder) {
            FNamed.emplace(fileName);
        }
    }

    // Opens the file for reading; 0, or the errno of the failure (EINVAL for a file that is not
    // a regular one). Without O_NONBLOCK, a FIFO would hold the open until a writer came.
    int Open() {
        if (!FPlace.at.Valid()) {
            return errno;
        }
        FRead.Reset(PosixCalls().Openat(FPlace.Folder(), FPlace.Name(),
                                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
        if (!FRead.Valid() || PosixCalls().Fstat(FRead.Get(), &FOpened) != 0) {
            return errno;
        }
        if (!S_ISREG(FOpened.st_mode)) {
            return EINVAL;
        }
        // Reads of a regular file then block as usual.
        if (PosixCalls().Fcntl(FRead.Get(), F_SETFL, 0) != 0) {
            return errno;
        }
        FIdentity = IdentityOf(FOpened);
        return 0;
    }

    const TFileIdentity& Identity() const { return FIdentity; }

    // Reads up to the size the file had when opened, then on until the end, in case it grew.
    std::string Read() {
        std::optional<std::string> content =
            ReadToEnd(FRead.Get(), static_cast<std::size_t>(FOpened.st_size));
        if (!content) {
            throw EFOpenError(FName, errno);
        }
        return std::move(*content);
    }

    void Save(std::string_view bytes) {
        const TSaveInWork inWork;
        // A file that nobody may write is read-only, whoever runs the program: the system would
        // refuse anyone but its superuser the same way.
        if ((FOpened.st_mode & kAnyWriteBit) == 0) {
            throw EFCreateError(FName, EACCES);
        }
        // A rename would split a file with several hard links from its other names.
        if (FOpened.st_nlink == 1) {
            switch (Replace(FPlace, FName, bytes)) {
            case TReplaced::Yes:
                return;
            case TReplaced::NameIsALink:
                // A link is rewritten at its target, so it stays a link. Links are rare: only
                // they pay for the resolving. Nothing is made beside a target that is not the
                // file read.
                if (struct stat led{}; !LookAtName(led, 0) || !Unchanged(led, FOpened)) {
                    throw EFChangedError(FName);
                }
                if (const std::string target = PosixCalls().Realpath(FName.c_str());
                    !target.empty()) {
                    const TPlace targetPlace(target);
                    if (targetPlace.at.Valid() &&
                        Replace(targetPlace, target, bytes) == TReplaced::Yes) {
                        return;
                    }
                }
                break;
            case TReplaced::No:
                break;
            }
        }
        WriteInPlace(bytes);
    }

private:
    enum class TReplaced { Yes, No, NameIsALink };

    // Writes bytes to a temporary file beside the name and puts it in the name's place, which
    // must still lead to the opened file, unchanged, as the protocol at the top tells; shown is
    // the name as the user knows it. Gives No, with nothing changed and no temporary file left,
    // where a new file cannot be had or cannot be given the original's owner, mode and
    // attributes, or cannot take its name (a mount point); the caller then writes in place.
    // Every other failure is the file's: throws EWriteError (no room, an I/O error, a file too
    // large), EFCreateError (the rename is refused) or EFChangedError, the name left with what
    // was written to it last.
    TReplaced Replace(const TPlace& place, const std::string& shown, std::string_view bytes) {
        // The permission bits without set-id: a write would clear those again.
        TTempFileBeside temp(place, TemporaryFileName, FOpened.st_mode & 0777);
        if (!temp.Valid()) {
            // The in-place write needs a backup beside the file, and tells why none can be made.
            return TReplaced::No;
        }
        struct stat made {};
        if (PosixCalls().Fstat(temp.Get(), &made) != 0 || !WriteAll(temp.Get(), bytes)) {
            FailRemoving(temp, shown, EWriteError(FName, errno));
        }
        // The mode is set once the bytes are in (a write clears set-id bits), the attributes
        // once the mode is (a change of mode rewrites the ACL).
        if (!TakeOverOwnerAndMode(temp.Get(), made) ||
            !CopyExtendedAttributes(FRead.Get(), temp.Get())) {
            RemoveOrFail(temp, shown);
            return TReplaced::No;
        }
        // The new file as written: a write to it after this shows as a change of it.
        struct stat written {};
        if (PosixCalls().Fstat(temp.Get(), &written) != 0 || !temp.Close()) {
            FailRemoving(temp, shown, EWriteError(FName, errno));
        }
        const TWriteWatch watch(FRead.Get());
        if (watch.WriterHoldsIt()) {
            // Its writes go to the file it holds: only a write in place keeps them.
            RemoveOrFail(temp, shown);
            return TReplaced::No;
        }
        // The last look at the name before it changes.
        struct stat now {};
        const bool looked = &place == &FPlace
                                ? LookAtName(now, AT_SYMLINK_NOFOLLOW)
                                : PosixCalls().Fstatat(place.Folder(), place.Name(), &now,
                                                       AT_SYMLINK_NOFOLLOW) == 0;
        if (!looked || !Unchanged(now, FOpened)) {
            RemoveOrFail(temp, shown);
            if (looked && S_ISLNK(now.st_mode) && &place == &FPlace) {
                return TReplaced::NameIsALink;
            }
            throw EFChangedError(FName);
        }
        ReachSaveMoment(TSaveMoment::BeforeReplace, shown);
        const std::string helper = temp.Name();
        switch (temp.ExchangeWith(place.Name())) {
        case TTempFileBeside::TExchange::Done:
            FIdentity = IdentityOf(made);
            ReachSaveMoment(TSaveMoment::AfterReplace, shown);
            FinishExchange(place, helper, shown, written, watch);
            return TReplaced::Yes;
        case TTempFileBeside::TExchange::Unsupported:
            if (!watch.Quiet()) {
                RemoveOrFail(temp, shown);
                throw EFChangedError(FName);
            }
            if (temp.RenameOver(place.Name())) {
                FIdentity = IdentityOf(made);
                ReachSaveMoment(TSaveMoment::AfterReplace, shown);
                if (!OldFileUnchanged()) {
                    PutBackLatest(place, shown, written);
                }
                return TReplaced::Yes;
            }
            break;
        case TTempFileBeside::TExchange::Failed:
            break;
        }
        if (errno != EBUSY) {
            FailRemoving(temp, shown, EFCreateError(FName, errno));
        }
        // A name that is a mount point cannot be replaced; its file can be written.
        RemoveOrFail(temp, shown);
        return TReplaced::No;
    }

    // Ends a replacement by exchange: the name leads to the new file, helper (beside it) to
    // what the name led to. That must be the opened file, unchanged since its read, else the
    // names are exchanged back. Then the old file's last name goes, and a write to it that came
    // in the instant before puts its bytes back in the name's place.
    void FinishExchange(const TPlace& place, const std::string& helper, const std::string& shown,
                        const struct stat& written, const TWriteWatch& watch) {
        struct stat swapped {};
        if (PosixCalls().Fstatat(place.Folder(), helper.c_str(), &swapped, AT_SYMLINK_NOFOLLOW) !=
                0 ||
            !Unchanged(swapped, FOpened) || !OldFileUnchanged() || !watch.Quiet()) {
            ExchangeBack(place, helper, shown, written, EFChangedError(FName));
        }
        if (PosixCalls().Unlinkat(place.Folder(), helper.c_str(), 0) != 0) {
            ExchangeBack(place, helper, shown, written, EFCreateError(FName, errno));
        }
        if (!OldFileUnchanged()) {
            PutBackLatest(place, shown, written);
        }
    }

    // Exchanges the names again, so that the name leads to what it led to before (the old file
    // with every write made to it, or a file another program renamed over it), and removes the
    // new file from helper unless somebody wrote to it meanwhile; throws failure, naming what
    // stays.
    template <typename TError>
    [[noreturn]] void ExchangeBack(const TPlace& place, const std::string& helper,
                                   const std::string& shown, const struct stat& written,
                                   TError failure) const {
        if (ExchangeNames(place, helper.c_str(), place.Name()) != 0 ||
            !RemoveIfAsWritten(place, helper, written)) {
            failure.NameLeftOver(Beside(shown, helper));
        }
        throw failure;
    }

    // The old file changed after its last name went (a rename without exchange, or a write in
    // the instant before its removal): its bytes as they are now go back in the name's place,
    // through a new temporary file, provided the name still leads to the new file as written.
    // Where it does not (somebody wrote to the new file, or renamed another over it), what the
    // name leads to stays, and the copy of the old file's bytes stays beside it, named. Throws
    // EFChangedError.
    [[noreturn]] void PutBackLatest(const TPlace& place, const std::string& shown,
                                    const struct stat& written) {
        EFChangedError failure(FName);
        TTempFileBeside copy(place, TemporaryFileName, FOpened.st_mode & 0777);
        struct stat made {};
        struct stat latest {};
        struct stat now {};
        if (!copy.Valid() || PosixCalls().Fstat(copy.Get(), &made) != 0 ||
            PosixCalls().Fstat(FRead.Get(), &latest) != 0 ||
            !CopyStart(FRead.Get(), latest.st_size, copy.Get()) ||
            !TakeOverOwnerAndMode(copy.Get(), made) ||
            !CopyExtendedAttributes(FRead.Get(), copy.Get()) || !copy.Close()) {
            // Nowhere to put them: the failure at least tells that the file changed.
            FailRemoving(copy, shown, std::move(failure));
        }
        const std::string helper = copy.Name();
        if (PosixCalls().Fstatat(place.Folder(), place.Name(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            Unchanged(now, written)) {
            switch (copy.ExchangeWith(place.Name())) {
            case TTempFileBeside::TExchange::Done:
                FIdentity = IdentityOf(made);
                if (!RemoveIfAsWritten(place, helper, written)) {
                    failure.NameLeftOver(Beside(shown, helper));
                }
                throw failure;
            case TTempFileBeside::TExchange::Unsupported:
                if (copy.RenameOver(place.Name())) {
                    FIdentity = IdentityOf(made);
                    throw failure;
                }
                break;
            case TTempFileBeside::TExchange::Failed:
                break;
            }
        }
        copy.Keep();
        failure.NameLeftOver(Beside(shown, helper));
        throw failure;
    }

    // Whether the opened file is as it was read: nobody wrote to it since, by any name.
    bool OldFileUnchanged() const {
        struct stat now {};
        return PosixCalls().Fstat(FRead.Get(), &now) == 0 && Unchanged(now, FOpened);
    }

    // Removes the file that helper (beside the place) leads to if it is the new file as written,
    // which nobody wrote to since; false when it stays.
    static bool RemoveIfAsWritten(const TPlace& place, const std::string& helper,
                                  const struct stat& written) {
        struct stat now {};
        return PosixCalls().Fstatat(place.Folder(), helper.c_str(), &now, AT_SYMLINK_NOFOLLOW) ==
                   0 &&
               Unchanged(now, written) &&
               PosixCalls().Unlinkat(place.Folder(), helper.c_str(), 0) == 0;
    }

    // Removes a file the save made for itself and throws failure; a file that cannot be removed
    // is named in it. failure is made before the call, so it carries the errno of the failure.
    template <typename TError>
    [[noreturn]] void FailRemoving(TTempFileBeside& helper, const std::string& shown,
                                   TError failure) const {
        if (!helper.Remove()) {
            failure.NameLeftOver(Beside(shown, helper.Name()));
        }
        throw failure;
    }

    // Removes a file the save made for itself; one that cannot be removed fails the save,
    // naming it, as nothing may be left behind that no message tells of.
    void RemoveOrFail(TTempFileBeside& helper, const std::string& shown) const {
        if (!helper.Remove()) {
            EFCreateError failure(FName, errno);
            failure.NameLeftOver(Beside(shown, helper.Name()));
            throw failure;
        }
    }

    // The name of a helper file as the user knows it: in the folder of shown.
    static std::string Beside(const std::string& shown, const std::string& helper) {
        const std::size_t folderEnd = shown.rfind('/') + 1; // npos + 1: no folder part
        return shown.substr(0, folderEnd) + helper.substr(helper.rfind('/') + 1);
    }

    // Gives the new file the original's owner, group and mode where it did not get them.
    bool TakeOverOwnerAndMode(int fd, const struct stat& made) {
        const bool otherOwner = made.st_uid != FOpened.st_uid || made.st_gid != FOpened.st_gid;
        if (otherOwner && PosixCalls().Fchown(fd, FOpened.st_uid, FOpened.st_gid) != 0) {
            return false;
        }
        // After a change of owner and after the write, which both clear set-id bits (the new
        // file was made without them, so a file that has them always gets the call).
        const mode_t mode = FOpened.st_mode & kPermissionBits;
        return (made.st_mode & kPermissionBits) == mode || PosixCalls().Fchmod(fd, mode) == 0;
    }

    // Overwrites the opened file in place, through the name, once it is shown to still lead to
    // it unchanged, and only once its old content went whole to a backup beside it: without
    // one, nothing is written. The part that lies past the old end is appended first, so that a
    // disk that cannot take the new size fails before any old byte changes. Whatever fails
    // then, or if another program appended to the file or renamed another over its name
    // meanwhile, the old content is put back from the backup, with what others appended after
    // it, before the failure is thrown; only if that fails too is the file damaged
    // (EFDamagedError), and the backup stays, named.
    void WriteInPlace(std::string_view bytes) {
        TDescriptor file(OpenForWriting());
        const int openError = errno;
        struct stat now {};
        if (!file.Valid()) {
            // Perhaps no longer a file that can be opened so (a FIFO without a reader).
            if (PosixCalls().Fstatat(FPlace.Folder(), FPlace.Name(), &now, 0) != 0 ||
                !Unchanged(now, FOpened)) {
                throw EFChangedError(FName);
            }
            throw EFCreateError(FName, openError);
        }
        if (PosixCalls().Fstat(file.Get(), &now) != 0) {
            throw EFCreateError(FName, errno);
        }
        if (!Unchanged(now, FOpened) || !NameLeadsToTheFile()) {
            throw EFChangedError(FName);
        }
        std::optional<TTempFileBeside> backup;
        MakeBackup(backup);
        const std::string shownBackup = Beside(FName, backup->Name());
        // Looked at again once the backup is whole: a write during the copy changes nothing.
        if (!OldFileUnchanged()) {
            FailRemoving(*backup, FName, EFChangedError(FName));
        }
        ReachSaveMoment(TSaveMoment::BeforeInPlaceWrite, FName);
        TAppended appended;
        bool headWritten = false;
        // Puts the old content back and throws failure, or, if that fails, the damage.
        const auto rollBack = [&](auto failure) {
            if (!PutBack(file, backup->Name(), headWritten, appended)) {
                backup->Keep();
                throw EFDamagedError(FName, shownBackup, failure.SystemError());
            }
            FailRemoving(*backup, FName, std::move(failure));
        };
        const auto oldSize = static_cast<std::size_t>(FOpened.st_size);
        if (bytes.size() > oldSize && !Append(file.Get(), bytes.substr(oldSize), appended)) {
            rollBack(EWriteError(FName, errno));
        }
        ReachSaveMoment(TSaveMoment::DuringInPlaceWrite, FName);
        headWritten = true;
        const std::size_t headSize = std::min(bytes.size(), oldSize);
        if (!WriteAllAt(file.Get(), bytes.substr(0, headSize), 0) ||
            PosixCalls().Fstat(file.Get(), &now) != 0) {
            rollBack(EWriteError(FName, errno));
        }
        // Only this save's bytes are past the old end, and the name leads to the file still.
        if (!appended.Alone(FOpened.st_size, now.st_size) || !NameLeadsToTheFile()) {
            rollBack(EFChangedError(FName));
        }
        if ((bytes.size() < oldSize &&
             PosixCalls().Ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) ||
            !file.Close()) {
            rollBack(EWriteError(FName, errno));
        }
        if (!backup->Remove()) {
            // A backup that must stay makes the save a failure, so the file gets its old
            // content back: the message names the backup, which is then a plain copy of it.
            EFCreateError failure(FName, errno);
            failure.NameLeftOver(shownBackup);
            if (!PutBack(file, backup->Name(), true, appended)) {
                throw EFDamagedError(FName, shownBackup, failure.SystemError());
            }
            throw failure;
        }
    }

    // Whether the name, as spelled and links followed, leads to the opened file: another
    // program may have renamed a file of its own over it.
    bool NameLeadsToTheFile() const {
        struct stat now {};
        return LookAtName(now, 0) && IdentityOf(now) == IdentityOf(FOpened);
    }

    // Where the bytes that this save appended to the file went, [start, end) each: a write of
    // another program may come between two of them.
    struct TAppended {
        std::vector<std::pair<off_t, off_t>> ranges;

        // Whether they are all that lies past the old end, in a file of that size now.
        bool Alone(off_t oldSize, off_t size) const {
            off_t end = oldSize;
            for (const auto& [start, stop] : ranges) {
                if (start != end) {
                    return false;
                }
                end = stop;
            }
            return end == size;
        }
        // The end of the range that holds offset, or offset when none does.
        off_t EndOfOneAt(off_t offset) const {
            for (const auto& [start, end] : ranges) {
                if (start <= offset && offset < end) {
                    return end;
                }
            }
            return offset;
        }
        // The start of the first range after offset; the largest offset when there is none.
        off_t NextStartAfter(off_t offset) const {
            off_t next = std::numeric_limits<off_t>::max();
            for (const auto& range : ranges) {
                if (offset < range.first) {
                    next = std::min(next, range.first);
                }
            }
            return next;
        }
    };

    // Appends bytes at the file's end, as it is at each write, and notes where each write went
    // in appended. A write of another program that comes first lies before them, not under
    // them. False (errno set) as for WriteAll.
    static bool Append(int fd, std::string_view bytes, TAppended& appended) {
        if (PosixCalls().Fcntl(fd, F_SETFL, O_APPEND | O_NONBLOCK) != 0) {
            return false;
        }
        bool whole = true;
        for (std::size_t done = 0; whole && done < bytes.size();) {
            const ssize_t written = RetryOnInterrupt(
                [&] { return PosixCalls().Write(fd, bytes.data() + done, bytes.size() - done); });
            const off_t end = written > 0 ? PosixCalls().Lseek(fd, 0, SEEK_CUR) : -1;
            if (written == 0) {
                errno = ENOSPC; // a write that takes nothing has found no room
            }
            whole = end >= 0;
            if (whole) {
                appended.ranges.emplace_back(end - written, end);
                done += static_cast<std::size_t>(written);
            }
        }
        // Writes at offsets go to their offsets again (with O_APPEND they would append).
        const int error = errno;
        const bool reset = PosixCalls().Fcntl(fd, F_SETFL, O_NONBLOCK) == 0;
        errno = error;
        return whole && reset;
    }

    // Opens the file's name for writing. O_NONBLOCK keeps a FIFO from holding the open; writes
    // to a regular file ignore it.
    int OpenForWriting() const {
        return PosixCalls().Openat(FPlace.Folder(), FPlace.Name(),
                                   O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    }

    // Gives the file in place its old content back from the backup of that name (relative to
    // the folder), followed by every byte that another program appended (those of this save,
    // in appended, are left out), and cuts it there; file is opened again if it was closed.
    // Without headWritten only bytes past the old end were written, so the head stays as it is.
    // False when any step fails.
    bool PutBack(TDescriptor& file, const std::string& backupName, bool headWritten,
                 const TAppended& appended) const {
        if (!file.Valid()) {
            file.Reset(OpenForWriting());
            struct stat now {};
            if (!file.Valid() || PosixCalls().Fstat(file.Get(), &now) != 0 ||
                IdentityOf(now) != IdentityOf(FOpened)) {
                return false;
            }
        }
        if (headWritten) {
            const TDescriptor old(PosixCalls().Openat(FPlace.Folder(), backupName.c_str(),
                                                      O_RDONLY | O_CLOEXEC | O_NOCTTY, 0));
            if (!old.Valid() || !CopyAt(old.Get(), FOpened.st_size, file.Get())) {
                return false;
            }
        }
        // Others' bytes move down over this save's, in their order, until the file grows no
        // more while they move.
        off_t to = FOpened.st_size;
        off_t from = FOpened.st_size;
        for (struct stat now{}; PosixCalls().Fstat(file.Get(), &now) == 0;) {
            if (now.st_size <= from) {
                return PosixCalls().Ftruncate(file.Get(), to) == 0 && file.Close();
            }
            for (const off_t end = now.st_size; from < end;) {
                if (const off_t skipped = appended.EndOfOneAt(from); skipped > from) {
                    from = skipped;
                    continue;
                }
                const off_t stop = std::min(end, appended.NextStartAfter(from));
                if (!CopyRangeAt(FRead.Get(), from, stop, file.Get(), to)) {
                    return false;
                }
                to += stop - from;
                from = stop;
            }
        }
        return false;
    }

    // Copies the opened file's content whole to a new backup file beside it, readable by its
    // owner only, and leaves it in backup, named and whole. Throws EFCreateError or EWriteError,
    // with no backup left, when that cannot be done (the folder refuses new files, no room).
    // Where the system can, the copy is made without a name and gets its name only once it is
    // whole, so a process killed during the copy leaves no backup that lacks part of the old
    // content.
    void MakeBackup(std::optional<TTempFileBeside>& backup) const {
        const std::string& name = FPlace.at.Name();
        const std::string_view baseName =
            std::string_view(name).substr(name.rfind('/') + 1); // npos + 1: the whole name
        const TNewName backupName = [&] { return BackupFileName(baseName); };
#ifdef O_TMPFILE
        if (backup.emplace(FPlace, 0600); backup->Valid()) {
            if (!CopyStart(FRead.Get(), FOpened.st_size, backup->Get())) {
                throw EWriteError(FName, errno);
            }
            if (!backup->LinkAs(backupName)) {
                throw EFCreateError(FName, errno);
            }
            if (!backup->Close()) {
                FailRemoving(*backup, FName, EWriteError(FName, errno));
            }
            return;
        }
#endif
        backup.emplace(FPlace, backupName, 0600);
        if (!backup->Valid()) {
            throw EFCreateError(FName, errno);
        }
        if (!CopyStart(FRead.Get(), FOpened.st_size, backup->Get()) || !backup->Close()) {
            FailRemoving(*backup, FName, EWriteError(FName, errno));
        }
    }

    // Looks at the file's name as spelled (flags as for fstatat); false when it leads nowhere.
    // A listed file is saved through the folder it was opened in, so this look at its name is
    // what shows a folder swapped since.
    bool LookAtName(struct stat& now, int flags) const {
        const TPlace& named = FNamed ? *FNamed : FPlace;
        return named.at.Valid() &&
               PosixCalls().Fstatat(named.Folder(), named.Name(), &now, flags) == 0;
    }

    const std::string FName;
    const TPlace FPlace;
    // A listed file's name as spelled, when the place is its folder below the root.
    std::optional<TPlace> FNamed;
    TDescriptor FRead;
    struct stat FOpened {};
    TFileIdentity FIdentity;
};

} // namespace quillmark

#include "platform/SourceFileMembers.inc"

namespace quillmark {

void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
    TSourceFile::TImpl file(fileName);
    const int failure = file.Open();
    if (failure == ENOENT) {
        const TSaveInWork inWork;
        CreateNew(fileName, TPlace(fileName), bytes);
        return;
    }
    if (failure != 0) {
        throw EFCreateError(fileName, failure);
    }
    file.Save(bytes);
}

} // namespace quillmark
