#include "platform/SaveNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillmark {
namespace {

TEST(SaveNames, AreShortUniqueAndKnownForTheSavesOwn) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string temporary = TemporaryFileName();
        EXPECT_LE(temporary.size(), 40u) << temporary;
        EXPECT_TRUE(IsSaveHelperName(temporary)) << temporary;
        EXPECT_TRUE(seen.insert(temporary).second) << temporary;
    }
    // A backup names its file where the name stays within 255 bytes.
    const std::string backup = BackupFileName("A.java");
    EXPECT_TRUE(backup.ends_with("-A.java.bak")) << backup;
    const std::string longBackup = BackupFileName(std::string(250, 'n'));
    EXPECT_LE(longBackup.size(), 40u) << longBackup;
    for (const std::string& name : {backup, longBackup}) {
        EXPECT_TRUE(IsSaveHelperName(name)) << name;
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
    for (const char* ordinary : {"A.java", ".quillmark-", ".quillmark-.tmp", "x.quillmark-1-2.tmp",
                                 ".quillmark-1-2.java"}) {
        EXPECT_FALSE(IsSaveHelperName(ordinary)) << ordinary;
    }
}

#ifndef _WIN32
// A forked child names its files with its own process id, not its parent's.
TEST(SaveNames, ForkedChildUsesItsOwnProcessId) {
    const std::string parent = TemporaryFileName();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string own = ".quillmark-" + std::to_string(::getpid()) + "-";
        ::_exit(TemporaryFileName().starts_with(own) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(parent.starts_with(".quillmark-" + std::to_string(::getpid()) + "-")) << parent;
}
#endif

} // namespace
} // namespace quillmark
