/*
 * Tests the Windows directory search and DirectoryExists. SearchAll drains a FindFirst/FindNext
 * search into a sorted list of "name:attributes" strings, so each test compares it with a sorted
 * expected vector. The fixture builds a folder of plain, read-only, hidden, system and directory
 * entries, plus a folder link where one can be made. The tests cover which entries the wanted
 * attribute set lets through, how wildcard masks and exact names match, and how folder links and
 * ANSI code page names come back.
 */
#include "platform/DirSearch.h"

#include "support/TempDir.h"
#include "support/Win32Files.h"

#include <gtest/gtest.h>

#include "platform/win32/Win32.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::TTempDir;
using test::WriteFile;

// The entries delivered, without "." and "..", sorted by name (the file system's order is its
// own), each as "name:attributes".
std::vector<std::string> SearchAll(const std::string& pattern, unsigned wanted) {
    std::vector<std::string> found;
    TDirSearch search;
    TSearchRec rec;
    // FindNext is called only while FindFirst or the previous FindNext found an entry; FindClose
    // runs afterwards even when nothing was found.
    for (bool more = search.FindFirst(pattern, wanted, rec); more; more = search.FindNext(rec)) {
        if (rec.name != "." && rec.name != "..") {
            found.push_back(rec.name + ":" + std::to_string(rec.attr));
        }
    }
    search.FindClose();
    // A byte-wise sort puts capitals first: "Sub" and "System.java" come before "b.txt".
    std::sort(found.begin(), found.end());
    return found;
}

std::string Entry(const std::string& name, unsigned attr) {
    return name + ":" + std::to_string(attr);
}

// A folder of plain, read-only, hidden and system entries, and a link to one of its folders.
class Win32DirSearchFolder : public ::testing::Test {
protected:
    // A read-only attribute must hold; a file system that drops hidden or system attributes skips
    // the test instead.
    void SetUp() override {
        for (const char* name :
             {"A.java", "b.txt", "Hidden.java", "System.java", "ReadOnly.java"}) {
            WriteFile(dir / name, "x");
        }
        for (const char* name : {"Sub", "HiddenSub", "SystemSub"}) {
            ASSERT_TRUE(test::MakeFolder(dir / name)) << name;
        }
        ASSERT_TRUE(test::SetAttributes(dir / "ReadOnly.java", FILE_ATTRIBUTE_READONLY));
        if (!test::SetAttributes(dir / "Hidden.java", FILE_ATTRIBUTE_HIDDEN) ||
            !test::SetAttributes(dir / "System.java", FILE_ATTRIBUTE_SYSTEM) ||
            !test::SetAttributes(dir / "HiddenSub", FILE_ATTRIBUTE_HIDDEN) ||
            !test::SetAttributes(dir / "SystemSub", FILE_ATTRIBUTE_SYSTEM)) {
            GTEST_SKIP() << "the file system of " << dir.Path()
                         << " keeps no hidden or system attribute";
        }
        // The link is made only after the skip check, and TFolderLink::Made reports whether making
        // it worked.
        link.emplace(dir / "Sub", dir / "Link");
    }

    TTempDir dir;
    // Kept optional so that it is built inside SetUp, after its target folder exists.
    std::optional<test::TFolderLink> link;
};

TEST_F(Win32DirSearchFolder, DeliversEveryEntryWithItsAttributes) {
    // Link is absent even when it was made, because wildcard searches pass over folder links; only
    // the files carry faArchive.
    const std::vector<std::string> expected = {
        Entry("A.java", faArchive),
        Entry("Hidden.java", faArchive | faHidden),
        Entry("HiddenSub", faDirectory | faHidden),
        Entry("ReadOnly.java", faArchive | faReadOnly),
        Entry("Sub", faDirectory),
        Entry("System.java", faArchive | faSysFile),
        Entry("SystemSub", faDirectory | faSysFile),
        Entry("b.txt", faArchive),
    };
    EXPECT_EQ(SearchAll(dir / "*", faAnyFile), expected);
}

// An entry with a hidden, system or directory attribute comes back only when wanted includes every
// one of them: with faDirectory, Sub comes but HiddenSub does not, since faHidden was not wanted.
TEST_F(Win32DirSearchFolder, WantedSetPassesOverEntriesWithOtherSpecialAttributes) {
    const std::string a = Entry("A.java", faArchive);
    const std::string b = Entry("b.txt", faArchive);
    const std::string readOnly = Entry("ReadOnly.java", faArchive | faReadOnly);
    const struct {
        unsigned wanted;
        std::vector<std::string> entries;
    } cases[] = {
        {faDirectory, {a, readOnly, Entry("Sub", faDirectory), b}},
        {faHidden, {a, Entry("Hidden.java", faArchive | faHidden), readOnly, b}},
        {faSysFile, {a, readOnly, Entry("System.java", faArchive | faSysFile), b}},
        {0, {a, readOnly, b}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchAll(dir / "*", c.wanted), c.entries) << "wanted " << c.wanted;
    }
}

TEST_F(Win32DirSearchFolder, SearchOverWildcardsPassesOverFolderLinks) {
    if (!link->Made()) {
        GTEST_SKIP() << "no folder link can be made here";
    }
    // Still the fixture's 8 entries, so the link adds none.
    EXPECT_EQ(SearchAll(dir / "*", faAnyFile).size(), 8u);
    // "L*" matches only Link, which is passed over, so nothing is found.
    EXPECT_EQ(SearchAll(dir / "L*", faAnyFile), std::vector<std::string>());
    // The exact name finds the link, and a pattern below it searches its target.
    EXPECT_EQ(SearchAll(dir / "Link", faAnyFile),
              std::vector<std::string>{Entry("Link", faDirectory)});
    // A file written through Sub shows up through Link, so a search below the link reaches its
    // target.
    WriteFile(dir / "Sub\\Inner.java", "x");
    EXPECT_EQ(SearchAll(dir / "Link\\*", faAnyFile),
              std::vector<std::string>{Entry("Inner.java", faArchive)});
}

// Matching ignores case, while the name comes back as stored. An exact name is still filtered by
// wanted. A trailing backslash, a missing parent and an empty pattern each find nothing.
TEST_F(Win32DirSearchFolder, PathWithoutWildcardsLooksUpThatOneNameAsStored) {
    const struct {
        std::string pattern;
        unsigned wanted;
        std::vector<std::string> entries;
    } cases[] = {
        {dir / "a.JAVA", faAnyFile, {Entry("A.java", faArchive)}},
        {dir / "SUB", faAnyFile, {Entry("Sub", faDirectory)}},
        {dir / "hidden.java", faAnyFile, {Entry("Hidden.java", faArchive | faHidden)}},
        {dir / "HiddenSub", faDirectory, {}},
        {dir / "missing", faAnyFile, {}},
        {dir / "Sub\\", faAnyFile, {}},
        {dir / "missing\\*", faAnyFile, {}},
        {"", faAnyFile, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchAll(c.pattern, c.wanted), c.entries) << c.pattern;
    }
}

// "*.java" misses x.java.bak; "?.JAVA" needs a one-character stem in any case; "*.*" also matches
// Readme, which has no dot.
TEST(Win32DirSearch, MaskFollowsTheSystemsWildcardRules) {
    TTempDir dir;
    for (const char* name : {"A.java", "ab.JAVA", "Readme", "x.java.bak"}) {
        WriteFile(dir / name, "x");
    }
    const struct {
        const char* mask;
        std::vector<std::string> names;
    } cases[] = {
        {"*.java", {"A.java", "ab.JAVA"}},
        {"?.JAVA", {"A.java"}},
        {"*.*", {"A.java", "Readme", "ab.JAVA", "x.java.bak"}},
        {"R?adme", {"Readme"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& name : c.names) {
            expected.push_back(Entry(name, faArchive));
        }
        EXPECT_EQ(SearchAll(dir / c.mask, faAnyFile), expected) << c.mask;
    }
}

TEST(Win32DirSearch, NonAsciiNameComesBackInTheAnsiCodePage) {
    // Empty when the ANSI code page has no such letter.
    const std::string letter = test::AnsiSmallEAcute();
    if (letter.empty()) {
        GTEST_SKIP() << "the ANSI code page " << ::GetACP() << " has no small e acute";
    }
    TTempDir dir;
    WriteFile(dir / (letter + ".java"), "x");
    ASSERT_TRUE(test::MakeFolder(dir / ("Caf" + letter)));
    EXPECT_EQ(SearchAll(dir / "*", faAnyFile),
              (std::vector<std::string>{Entry("Caf" + letter, faDirectory),
                                        Entry(letter + ".java", faArchive)}));
    // A lower-case search finds the folder and gives back its stored name.
    EXPECT_EQ(SearchAll(dir / ("caf" + letter), faAnyFile),
              std::vector<std::string>{Entry("Caf" + letter, faDirectory)});
}

// Holds for a trailing backslash, a change of case and the first three characters of the folder's
// path, its drive root, but not for a file, a missing name or an empty path.
TEST(Win32DirSearch, DirectoryExistsForFoldersDrivesAndLinks) {
    TTempDir dir;
    WriteFile(dir / "Readme", "x");
    ASSERT_TRUE(test::MakeFolder(dir / "Sub"));
    const test::TFolderLink link(dir / "Sub", dir / "Link");
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {dir.Path(), true},
        {dir / "Sub\\", true},
        {dir / "sub", true},
        {dir.Path().substr(0, 3), true},
        {dir / "Readme", false},
        {dir / "missing", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryExists(c.path), c.exists) << c.path;
    }
    if (link.Made()) {
        EXPECT_TRUE(DirectoryExists(dir / "Link"));
    }
}

} // namespace
} // namespace quillmark
