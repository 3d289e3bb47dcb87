#include "LoadUnit.h"

#include "platform/FileErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillmark {
namespace {

using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

TEST(ProcessFile, RewritesTheWorkedExampleInPlace) {
    TTempDir dir;
    const std::string name = dir / "Counter.java";
    WriteFile(name, test::Fixture("Counter.java"));
    ProcessFile(name, "Dev Team", "1.2");
    EXPECT_EQ(ReadFile(name), test::Fixture("Counter.expected.java"));
}

TEST(ProcessFile, SavesInJoinedFormEvenWithNothingToComment) {
    TTempDir dir;
    const std::string cases[][2] = {{"", ""},
                                    {"abc", "abc\r\n"},
                                    {"interface I {\nvoid f();\r}", "interface I {\r\nvoid f();\r\n}\r\n"}};
    for (const auto& [before, after] : cases) {
        WriteFile(dir / "I.java", before);
        ProcessFile(dir / "I.java", "a", "v");
        EXPECT_EQ(ReadFile(dir / "I.java"), after);
    }
}

TEST(ProcessFile, MissingFileFailsAndIsNotCreated) {
    TTempDir dir;
    const std::string name = dir / "Gone.java";
    EXPECT_THROW(
        {
            try {
                ProcessFile(name, "a", "v");
            } catch (const EFOpenError& error) {
                EXPECT_EQ(std::string(error.what()), "Cannot open file " + name);
                throw;
            }
        },
        EFOpenError);
    EXPECT_EQ(test::ListFolder(dir.Path()), "");
}

TEST(ProcessFile, ReadOnlyFileFailsAndKeepsItsContent) {
    TTempDir dir;
    const std::string name = dir / "A.java";
    WriteFile(name, "class A {\n}\n");
    ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
    try {
        ProcessFile(name, "a", "v");
        ADD_FAILURE() << "the rewrite succeeded";
    } catch (const EFileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + name);
    }
    EXPECT_EQ(ReadFile(name), "class A {\n}\n");
}

} // namespace
} // namespace quillmark
