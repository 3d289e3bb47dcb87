/*
 * Tests a temporary file made in the same folder as a target place, named by a caller's name
 * generator, and each way it can end: renamed over the target, exchanged with it, kept, or
 * destroyed and removed. TNames supplies the names and counts every one asked for, so a test can
 * tell how many creations were tried. TRefusingCalls, installed through the system call seam for
 * one scope, makes creation or renaming fail on demand. Where the file system lacks exchange or
 * O_TMPFILE, the test is skipped rather than failed.
 */
#include "platform/posix/TempFileBeside.h"

#include "platform/posix/PosixCalls.h"
#include "platform/posix/PosixIo.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <vector>

namespace quillmark {
namespace {

// Names handed out in order, then "fresh-N" for as long as asked.
class TNames {
public:
    explicit TNames(std::vector<std::string> first) : FFirst(std::move(first)) {}
    // The returned function captures this, so the TNames must outlive it, and every maker of one
    // TNames shares the same counter.
    TNewName Maker() {
        return [this] {
            const std::size_t n = FMade++;
            // N is the overall count, not a restart: with first {"taken-1", "taken-2"} the calls
            // give taken-1, taken-2, then fresh-2.
            return n < FFirst.size() ? FFirst[n] : "fresh-" + std::to_string(n);
        };
    }
    std::size_t Made() const { return FMade; }

private:
    std::vector<std::string> FFirst;
    std::size_t FMade = 0;
};

// After an exchange the temporary name holds the old file, which is not the object's to remove.
TEST(TempFileBeside, IsCommittedByARenameOrAnExchangeWithTheTarget) {
    // Each pass gets its own folder, so the rename pass leaves nothing behind for the exchange
    // pass.
    for (const bool exchange : {false, true}) {
        test::TTempDir dir;
        test::WriteFile(dir / "A.java", "old");
        const TPlace place(dir / "A.java");
        TNames names({});
        {
            TTempFileBeside temp(place, names.Maker(), 0600);
            ASSERT_TRUE(temp.Valid());
            EXPECT_EQ(test::ListFolder(dir.Path()), "A.java fresh-0");
            ASSERT_TRUE(WriteAll(temp.Get(), "new") && temp.Close());
            if (!exchange) {
                ASSERT_TRUE(temp.RenameOver(place.Name()));
                // Ends this pass, destroying temp after its successful rename.
                continue;
            }
            const TTempFileBeside::TExchange done = temp.ExchangeWith(place.Name());
            if (done == TTempFileBeside::TExchange::Unsupported) {
                // GTEST_SKIP returns from the whole test; the rename pass has already run by then.
                GTEST_SKIP() << "the file system of " << dir.Path() << " has no exchange";
            }
            ASSERT_EQ(done, TTempFileBeside::TExchange::Done);
        }
        // After the exchange, fresh-0 holds the old content, and the destructor has left it in
        // place.
        EXPECT_EQ(test::ListFolder(dir.Path()), exchange ? "A.java fresh-0" : "A.java");
        EXPECT_EQ(test::ReadFile(dir / "A.java"), "new");
        if (exchange) {
            EXPECT_EQ(test::ReadFile(dir / "fresh-0"), "old");
        }
    }
}

TEST(TempFileBeside, LeavesNothingWhenDestroyedUncommitted) {
    test::TTempDir dir;
    const TPlace place(dir / "A.java");
    TNames names({});
    // Both passes share names, so they use fresh-0 and fresh-1, whether the file was closed or
    // not.
    for (const bool closed : {false, true}) {
        TTempFileBeside temp(place, names.Maker(), 0600);
        ASSERT_TRUE(temp.Valid());
        ASSERT_TRUE(WriteAll(temp.Get(), "part"));
        if (closed) {
            ASSERT_TRUE(temp.Close());
        }
    }
    EXPECT_EQ(test::ListFolder(dir.Path()), "");

    // Kept, it stays under its name.
    {
        TTempFileBeside kept(place, names.Maker(), 0600);
        ASSERT_TRUE(kept.Valid() && WriteAll(kept.Get(), "whole") && kept.Close());
        kept.Keep();
    }
    // The third name asked of this TNames is fresh-2.
    EXPECT_EQ(test::ListFolder(dir.Path()), "fresh-2");
    EXPECT_EQ(test::ReadFile(dir / "fresh-2"), "whole");
}

TEST(TempFileBeside, PassesOverTakenNamesAndLeavesThemAlone) {
    test::TTempDir dir;
    test::WriteFile(dir / "taken-1", "one");
    test::WriteFile(dir / "taken-2", "two");
    const TPlace place(dir / "A.java");
    {
        TNames names({"taken-1", "taken-2"});
        TTempFileBeside temp(place, names.Maker(), 0600);
        ASSERT_TRUE(temp.Valid());
        // taken-1 and taken-2 exist and are passed over, so the third name asked for, fresh-2, is
        // used, and Made reports 3.
        EXPECT_EQ(temp.Name(), dir / "fresh-2");
        EXPECT_EQ(names.Made(), 3u);
    }
    // Every name taken: the tries end, and nothing of another's is removed.
    {
        // A generator that only ever returns an existing name, so every try meets EEXIST.
        TTempFileBeside temp(
            place, [] { return std::string("taken-1"); }, 0600);
        EXPECT_FALSE(temp.Valid());
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_EQ(test::ListFolder(dir.Path()), "taken-1 taken-2");
    EXPECT_EQ(test::ReadFile(dir / "taken-1"), "one");
}

// A folder that refuses new files, and a rename that fails, through the system call seam.
class TRefusingCalls : public TPosixCalls {
public:
    // Only opens that create are refused, and each is counted; every other open goes through to
    // the real call.
    int Openat(int folder, const char* path, int flags, mode_t mode) override {
        if (refuseNew && (flags & O_CREAT) != 0) {
            ++refused;
            errno = EACCES;
            return -1;
        }
        return TPosixCalls::Openat(folder, path, flags, mode);
    }
    // Both rename calls always fail, so neither RenameOver nor ExchangeWith can commit.
    int Renameat(int, const char*, int, const char*) override {
        errno = EBUSY;
        return -1;
    }
    int Renameat2(int, const char*, int, const char*, unsigned) override {
        errno = EBUSY;
        return -1;
    }
    bool refuseNew = false;
    int refused = 0;
};

TEST(TempFileBeside, FailuresOtherThanATakenNameEndTheTriesAndLeaveNothing) {
    test::TTempDir dir;
    test::WriteFile(dir / "A.java", "old");
    const TPlace place(dir / "A.java");
    TNames names({});
    TRefusingCalls calls;
    // The refusing calls stay installed for the rest of the test; refuseNew starts false, so the
    // first file is still created.
    const TScopedPosixCalls scope(calls);
    {
        TTempFileBeside temp(place, names.Maker(), 0600);
        ASSERT_TRUE(temp.Valid());
        ASSERT_TRUE(WriteAll(temp.Get(), "new") && temp.Close());
        EXPECT_FALSE(temp.RenameOver(place.Name()));
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(temp.ExchangeWith(place.Name()), TTempFileBeside::TExchange::Failed);
        EXPECT_EQ(errno, EBUSY);
    }
    // The failed commits left the target untouched, and the destructor removed the temporary file.
    EXPECT_EQ(test::ListFolder(dir.Path()), "A.java");
    EXPECT_EQ(test::ReadFile(dir / "A.java"), "old");

    calls.refuseNew = true;
    const TTempFileBeside refused(place, names.Maker(), 0600);
    EXPECT_FALSE(refused.Valid());
    // A single refused open shows that an error other than EEXIST ends the tries at once.
    EXPECT_EQ(calls.refused, 1);
    EXPECT_EQ(test::ListFolder(dir.Path()), "A.java");
}

#ifdef O_TMPFILE
// Made without a name generator, the file starts with no name at all.
TEST(TempFileBeside, UnnamedFileGetsAFreshNameAtItsCommitOrNone) {
    test::TTempDir dir;
    test::WriteFile(dir / "taken", "theirs");
    const TPlace place(dir / "A.java");
    {
        TTempFileBeside unnamed(place, 0600);
        if (!unnamed.Valid()) {
            GTEST_SKIP() << "no O_TMPFILE here";
        }
        ASSERT_TRUE(WriteAll(unnamed.Get(), "copy"));
        // The unnamed file takes no place in the folder listing.
        EXPECT_EQ(test::ListFolder(dir.Path()), "taken");
        TNames names({"taken"});
        // The first name, taken, is passed over, so the second call's name, fresh-1, is linked.
        ASSERT_TRUE(unnamed.LinkAs(names.Maker()));
        EXPECT_EQ(unnamed.Name(), dir / "fresh-1");
        unnamed.Keep();
    }
    {
        // A file that never got a name is simply dropped, with nothing to remove.
        TTempFileBeside dropped(place, 0600);
        ASSERT_TRUE(dropped.Valid() && WriteAll(dropped.Get(), "lost"));
    }
    EXPECT_EQ(test::ListFolder(dir.Path()), "fresh-1 taken");
    EXPECT_EQ(test::ReadFile(dir / "fresh-1"), "copy");
    EXPECT_EQ(test::ReadFile(dir / "taken"), "theirs");
}
#endif

} // namespace
} // namespace quillmark
