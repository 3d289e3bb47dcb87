/*
 * Tests the Windows temporary file beside a target: it is created under the first free name a
 * generator gives, can be moved under another such name by RenameAs, and is removed on destruction
 * unless committed.
 */
#include "platform/win32/Win32TempFileBeside.h"

#include "platform/win32/Win32Io.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

// The names given, in order, then "fresh-N" for as long as asked.
TNewName NamesFrom(std::vector<std::string> first) {
    // Each returned function owns its own list and count, so two generators never share state.
    return [first = std::move(first), made = std::size_t{0}]() mutable {
        const std::size_t n = made++;
        return n < first.size() ? first[n] : "fresh-" + std::to_string(n);
    };
}

TEST(Win32TempFileBeside, IsWrittenAndCommittedUnderAFreshNamePassingOverTakenOnes) {
    test::TTempDir dir;
    test::WriteFile(dir / "taken", "theirs");
    {
        // The first name is taken, so the second, fresh-1, is used.
        TTempFileBeside temp(dir / "A.java", NamesFrom({"taken"}));
        ASSERT_TRUE(temp.Valid());
        EXPECT_EQ(temp.Name(), dir / "fresh-1");
        ASSERT_TRUE(WriteAll(temp.Get(), "copy", 0) && temp.Close());
        // A new generator, starting from its own first name: taken is passed over and backup is
        // used.
        ASSERT_TRUE(temp.RenameAs(NamesFrom({"taken", "backup"})));
        EXPECT_EQ(temp.Name(), dir / "backup");
    }
    EXPECT_EQ(test::ListFolder(dir.Path()), "backup taken");
    EXPECT_EQ(test::ReadFile(dir / "backup"), "copy");
    EXPECT_EQ(test::ReadFile(dir / "taken"), "theirs");
}

TEST(Win32TempFileBeside, LeavesNothingWhenDestroyedUncommitted) {
    test::TTempDir dir;
    test::WriteFile(dir / "taken", "theirs");
    for (const bool closed : {false, true}) {
        TTempFileBeside temp(dir / "A.java", NamesFrom({}));
        ASSERT_TRUE(temp.Valid());
        ASSERT_TRUE(WriteAll(temp.Get(), "part", 0));
        if (closed) {
            ASSERT_TRUE(temp.Close());
            // Every name taken: the file keeps its own, and is still removed.
            EXPECT_FALSE(temp.RenameAs([] { return std::string("taken"); }));
        }
    }
    {
        // Every try meets the existing file, so the file is never made and "taken" is not touched.
        const TTempFileBeside none(dir / "A.java", [] { return std::string("taken"); });
        EXPECT_FALSE(none.Valid());
    }
    EXPECT_EQ(test::ListFolder(dir.Path()), "taken");
    EXPECT_EQ(test::ReadFile(dir / "taken"), "theirs");
}

} // namespace
} // namespace quillmark
