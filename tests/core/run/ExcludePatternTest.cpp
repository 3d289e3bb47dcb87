/*
 * These tables check the glob matcher and the exclusion rule built on it. MatchesGlob matches one
 * pattern against one whole path byte by byte: '*' and '?' stay within one component, "**" as a
 * whole component spans any number of them, and a backslash makes the next byte literal.
 * ExcludedBy decides anchoring from the pattern itself: it applies at any depth without a '/',
 * from the start with a '/' or a leading "./", and to folders only with a trailing '/'. One table
 * checks that patterns with many stars still answer at once.
 */
#include "core/run/ExcludePattern.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace {

// In bracket sets, a leading '!' or '^' negates the set, a ']' placed first is literal, and a set
// never matches '/'.
TEST(MatchesGlob, WildcardsSetsAndFolders) {
    struct {
        const char* pattern;
        const char* path;
        bool matches;
    } const cases[] = {
        {"A.java", "A.java", true},
        {"A.java", "a.java", false}, // case counts
        {"*.java", "A.java", true},
        {"*.java", "src/A.java", false}, // "*" stays in one component
        {"*/*.java", "src/A.java", true},
        {"?.java", "A.java", true},
        {"?.java", "AB.java", false},
        {"a?b", "a/b", false},
        {"[AB].java", "B.java", true},
        {"[!AB].java", "B.java", false},
        {"[^AB].java", "C.java", true},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        {"[]]x", "]x", true},
        {"a[/]b", "a/b", false},
        {"[ab", "[ab", true}, // never closed: an ordinary byte
        {"\\*.java", "*.java", true},
        {"\\*.java", "A.java", false},
        {"**", "a/b/C.java", true},
        {"build/**", "build/gen/A.java", true},
        {"build/**", "builder/A.java", false},
        {"**/generated/**", "generated/A.java", true},
        {"**/generated/**", "src/main/generated/x/A.java", true},
        {"**/generated/**", "src/generatedx/A.java", false},
        {"**/A.java", "A.java", true},
        {"src/**/A.java", "src/A.java", true},
        {"src/**/A.java", "src/a/b/A.java", true},
        {"src/**/A.java", "srcx/A.java", false},
        {"a**b", "ab", true}, // "**" inside a component is two "*"
        {"a**b", "a/b", false},
        {"*", "", true},
        {"\xE9*", "\xE9t\xE9.java", true}, // bytes stay bytes
    };
    // Each case prints its pattern and path when it fails.
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesGlob(c.pattern, c.path), c.matches) << c.pattern << " ~ " << c.path;
    }
}

// Patterns that a matcher trying every way of sharing bytes among the stars would take minutes
// on: each answer comes at once, and right.
TEST(ExcludedBy, ManyStarsOnLongNamesAndDeepPaths) {
    // 120 'a' bytes and no 'b', so every pattern that ends in 'b' must fail on this name alone.
    const std::string name(120, 'a');
    std::string deep;
    // Sixty "d/" components, which gives the "**" patterns many ways to split the path.
    for (int level = 0; level < 60; ++level) {
        deep += "d/";
    }
    const struct {
        std::string pattern;
        std::string path;
        bool excluded;
    } cases[] = {
        {"*a*a*a*a*a*a*b", name, false},
        {"*a*a*a*a*a*a*b", name + "b", true},
        {"*a*a*a*a*a*a*b", "x/" + name + "b/y", true},
        {"**/**/**/**/**/**/b", deep + "A.java", false},
        {"**/**/**/**/**/**/b", deep + "b", true},
        {"**/**/**/**/**/**/b/", deep + "b/A.java", true},
        {"**/d/**/d/**/x", deep + "x", true},
    };
    // Each of these cases must return at once, and with the right answer.
    for (const auto& c : cases) {
        EXPECT_EQ(ExcludedBy(c.pattern, c.path), c.excluded) << c.pattern << " ~ " << c.path;
    }
}

// A pattern with no '/' matches any one component at any depth, and matching a folder excludes
// everything below it.
TEST(ExcludedBy, NamesAtAnyDepthOrPathsFromTheStart) {
    struct {
        const char* pattern;
        const char* path;
        bool excluded;
    } const cases[] = {
        {"*.gen.java", "src/A.gen.java", true}, // no "/": any component
        {"build", "build/A.java", true},
        {"build", "src/build/A.java", true},
        {"build", "src/builder/A.java", false},
        {"src/gen", "src/gen/A.java", true}, // a "/": from the start, a folder and all below
        {"src/gen", "lib/src/gen/A.java", false},
        {"/A.java", "A.java", true},
        {"/A.java", "src/A.java", false},
        {"build/**", "build/A.java", true},
        {"**/generated/**", "a/generated/b/C.java", true},
        {"src/*.java", "src/A.java", true},
        {"src/*.java", "src/sub/A.java", false},
        {"build/", "build/A.java", true}, // a trailing "/": folders only, at any depth
        {"build/", "src/build/A.java", true},
        {"build/", "src/build", false},
        {"src/gen/", "src/gen/A.java", true},
        {"src/gen/", "src/gen", false},
        {"./src/**", "src/A.java", true}, // a leading "./" anchors as "/" does
        {"./build", "build/A.java", true},
        {"./build", "src/build/A.java", false},
        {"", "A.java", false},
        {"/", "A.java", false},
    };
    // An empty pattern and a lone "/" exclude nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(ExcludedBy(c.pattern, c.path), c.excluded) << c.pattern << " ~ " << c.path;
    }
}

} // namespace
} // namespace quillmark
