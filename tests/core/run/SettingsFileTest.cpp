/*
 * Tests the settings file: parsing key = value lines into typed settings in file order, refusal
 * messages that start with file:line: key:, the upward search for .quillmark.toml, and the error
 * for a file that cannot be read. The search stops at the first folder holding .git. A file above
 * that folder is not used, and outside a repository the search runs on to the file system's root.
 */
#include "core/run/SettingsFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark {
namespace {

using test::TTempDir;
using test::WriteFile;

TEST(SettingsFile, EachKindIsReadInTheFilesOrder) {
    const TSettingsFile file = ParseSettings("s.toml", "# a tree's settings\n"
                                                       "mode = \"careful\"\n"
                                                       "exclude = [\"build/**\", \"gen\"]\n"
                                                       "\n"
                                                       "author = \"\"\n"
                                                       "no-ignore = true\n"
                                                       "jobs = 3\n");
    // Each entry gives the key, its kind, its values as strings and its 1-based line. A flag and a
    // number are kept as their text, "true" and "3".
    const std::vector<TSetting> expected = {
        {"mode", TSettingKind::Text, {"careful"}, 2},
        {"exclude", TSettingKind::Texts, {"build/**", "gen"}, 3},
        {"author", TSettingKind::Text, {""}, 5},
        {"no-ignore", TSettingKind::Flag, {"true"}, 6},
        {"jobs", TSettingKind::Number, {"3"}, 7},
    };
    EXPECT_EQ(file.settings, expected);
    // The lines are checked one by one so that a mismatch names its key.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(file.settings[i].line, expected[i].line) << expected[i].key;
    }
    EXPECT_EQ(file.path, "s.toml");
}

// Every refusal names the file, the line and, where there is one, the key.
TEST(SettingsFile, ErrorsNameTheFileTheLineAndTheKey) {
    // Only the start of each message is fixed. For the repeated key and the unclosed string, the
    // check ends after the line number, so whatever follows is not tested.
    const struct {
        const char* text;
        const char* start;
    } cases[] = {
        {"mode = \"precise\"\ncolour = \"never\"\n", "s.toml:2: colour: no such setting"},
        {"\n\nexclude = \"build\"\n", "s.toml:3: exclude: takes a list of strings"},
        {"exclude = [\"a\", 1]\n", "s.toml:1: exclude: takes a list of strings"},
        {"jobs = \"4\"\n", "s.toml:1: jobs: takes an integer"},
        {"no-ignore = 1\n", "s.toml:1: no-ignore: takes true or false"},
        {"[tool]\nmode = \"precise\"\n", "s.toml:1: tool: no such setting"},
        {"mode = \"precise\"\nmode = \"careful\"\n", "s.toml:2: "},
        {"author = \"Ann\n", "s.toml:1: "},
    };
    for (const auto& c : cases) {
        try {
            ParseSettings("s.toml", c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ESettingsError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.start)) << error.what();
        }
    }
}

// The nearest file above a folder applies; the search ends at the folder that holds .git, or
// at the file system's root.
TEST(SettingsFile, FoundUpwardToTheRepositorysRoot) {
    TTempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "repo/src/deep");
    fs::create_directories(dir / "repo/.git");
    fs::create_directories(dir / "repo/sub/inner");
    WriteFile(dir / ".quillmark.toml", "");
    WriteFile(dir / "repo/sub/.quillmark.toml", "");
    // The found path uses the platform's own separator, so the suffix check is built with it.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    const auto found = [&](const std::string& folder) {
        return FindSettingsFile(folder).value_or("none");
    };
    const std::string inner = found(dir / "repo/sub/inner");
    EXPECT_TRUE(inner.ends_with("sub" + sep + ".quillmark.toml")) << inner;
    // Past the repository's root the file above it does not apply.
    EXPECT_EQ(found(dir / "repo/src/deep"), "none");
    EXPECT_EQ(found(dir / "repo"), "none");
    // Outside a repository the search goes on up.
    fs::create_directories(dir / "plain/a");
    const std::string plain = found(dir / "plain/a");
    // The found path is resolved, so it is compared with the resolved form of the temporary
    // folder.
    EXPECT_EQ(fs::path(plain), fs::canonical(fs::path(dir.Path())) / ".quillmark.toml");
    // A relative folder is searched from the current folder.
    const fs::path here = fs::current_path();
    // A failed EXPECT does not end the test, so the current folder is always set back afterwards.
    fs::current_path(dir / "repo/sub/inner");
    EXPECT_EQ(found("."), inner);
    fs::current_path(here);
}

TEST(SettingsFile, AFileThatCannotBeReadIsNamed) {
    TTempDir dir;
    try {
        ReadSettingsFile(dir / "missing.toml");
        ADD_FAILURE();
    } catch (const ESettingsError& error) {
#ifdef _WIN32
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + dir / "missing.toml");
#else
        // On POSIX the message is the path followed by the system's error text for the missing
        // file.
        EXPECT_EQ(std::string(error.what()), dir / "missing.toml" + ": No such file or directory");
#endif
    }
}

} // namespace
} // namespace quillmark
