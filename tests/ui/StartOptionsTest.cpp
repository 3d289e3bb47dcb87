// What the window takes from its command line: its own options, in the companion's words, and
// the folder it opens on, the first argument that is no option, made absolute.
#include "ui/StartOptions.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace quillmark {
namespace {

// The refusal ReadStartOptions gives for the arguments after the program's name.
std::string Read(std::vector<std::string> args, TStartOptions& options, bool toolkitTaken = true) {
    args.insert(args.begin(), "quillmark");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    return ReadStartOptions(static_cast<int>(args.size()), argv.data(), toolkitTaken, options);
}

std::optional<std::string> FolderOf(std::vector<std::string> args) {
    TStartOptions options;
    EXPECT_EQ(Read(std::move(args), options), "");
    return options.folder;
}

TEST(StartOptions, TheFolderIsTheFirstArgumentThatIsNoOptionMadeAbsolute) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const std::string here = buffer;
    struct TCase {
        std::vector<std::string> args;
        std::optional<std::string> folder;
    };
    const std::vector<TCase> cases = {
        {{}, std::nullopt},
        {{""}, std::nullopt},
        {{"/srv/app/src"}, "/srv/app/src"},
        // Several, as the desktop passes them: the first.
        {{"/srv/a", "/srv/b"}, "/srv/a"},
        // An option's value is no folder.
        {{"--author", "Ann", "/srv/a"}, "/srv/a"},
        {{"--mode=classic", "/srv/a"}, "/srv/a"},
        // After "--" a name that starts with "-" is a folder too.
        {{"--", "-src"}, here + "/-src"},
        {{"/srv/./a//b/"}, "/srv/a/b"},
        {{"/"}, "/"},
        {{"."}, here},
        {{"src/main"}, here + "/src/main"},
        // ".." is kept: behind a link it does not lead back.
        {{"link/../x"}, here + "/link/../x"},
        // Bytes that are no UTF-8 pass as they are.
        {{"/srv/Qu\xe9llen"}, "/srv/Qu\xe9llen"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        EXPECT_EQ(FolderOf(c.args), c.folder);
    }
}

TEST(StartOptions, TakeTheCompanionsWordsAndTexts) {
    TStartOptions options;
    ASSERT_EQ(Read({"--mode", "classic", "--line-ends=crlf", "--author=", "--doc-version", "2.0",
                    "/srv/a"},
                   options),
              "");
    EXPECT_EQ(options.pass.mode, "classic");
    EXPECT_EQ(options.pass.lineEnds, "crlf");
    EXPECT_EQ(options.pass.level, std::nullopt);
    // "--author=" gives an empty text, not the next argument.
    EXPECT_EQ(options.author, "");
    EXPECT_EQ(options.version, "2.0");

    TStartOptions none;
    ASSERT_EQ(Read({}, none), "");
    EXPECT_EQ(none.pass.mode, std::nullopt);
    EXPECT_EQ(none.author, std::nullopt);
    // The window starts in precise mode, so a level alone is taken.
    TStartOptions level;
    EXPECT_EQ(Read({"--level", "public"}, level), "");
    EXPECT_EQ(level.pass.level, "public");
}

// Each refusal as the companion gives it. Before the toolkit has taken its own options out,
// only the window's own are judged.
TEST(StartOptions, AWrongOneIsRefusedInTheCompanionsWords) {
    struct TCase {
        std::vector<std::string> args;
        std::string refusal;
        // Whether it is one of the window's own options, judged before the toolkit's are out.
        bool own;
    };
    const std::vector<TCase> cases = {
        {{"--mode", "fast"}, "--mode: fast not in {precise,careful,classic}", true},
        {{"--line-ends=lf"}, "--line-ends: lf not in {keep,crlf}", true},
        {{"--level", "all"}, "--level: all not in {public,protected,package,private}", true},
        {{"--mode", "careful", "--level", "public"}, "--level requires precise mode", true},
        {{"/srv/a", "--doc-version"}, "--doc-version needs a value: --doc-version TEXT", true},
        {{"--line-ends"}, "--line-ends needs a value: --line-ends keep|crlf", true},
        {{"--bogus", "-x", "/srv/a"},
         "The following arguments were not expected: --bogus -x",
         false},
        {{"-platform", "offscreen", "--keep-line-ends"},
         "The following arguments were not expected: -platform --keep-line-ends",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.args.front());
        TStartOptions options;
        EXPECT_EQ(Read(c.args, options), c.refusal);
        TStartOptions before;
        EXPECT_EQ(Read(c.args, before, false), c.own ? c.refusal : "");
    }
}

} // namespace
} // namespace quillmark
