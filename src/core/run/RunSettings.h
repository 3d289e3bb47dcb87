// The settings of one run, as the window and the companion both build them, and the one check
// of them that both make before anything is asked or written.
#pragma once

#include "core/edit/LineEndMode.h"
#include "core/java/JavaDeclarations.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmark {

// Which pass writes the comments.
enum class TCommentMode : std::uint8_t {
    // The token pass, every comment it finds a place for.
    Default,
    // The token pass, leaving out the comments that would break the code or document a member
    // twice.
    Careful,
    // The Java reader: a skeleton with the right tags on every undocumented declaration at or
    // above the level.
    Precise,
};

struct TRunSettings {
    // The folder whose tree is rewritten, and the mask its files' names must match.
    std::string root{};
    std::string mask{};
    // The texts of the class comments.
    std::string author{};
    std::string version{};
    TCommentMode mode = TCommentMode::Default;
    // Precise mode: the narrowest level documented (private: every declaration).
    java::TAccessLevel level = java::TAccessLevel::Private;
    // Precise mode: runs of "///" comments are doc comments (Java 23 and later).
    bool markdownDocComments = true;
    // Precise mode: files that declare themselves generated get comments too, instead of being
    // passed over.
    bool includeGenerated = false;
    TLineEndMode lineEnds = TLineEndMode::CrLf;
    // The number of files rewritten at once, at least 1.
    std::size_t jobs = 1;
    // A file that fails is set aside and the run goes on with the others, instead of ending
    // there.
    bool goOnAfterFailure = false;
};

// What the check found; each front end tells of what it refuses in its own words and order.
struct TSettingsCheck {
    // The root names a folder that the file list searches.
    bool rootFound = false;
    // The mask is not empty or only blanks.
    bool maskGiven = false;
    // The mask names files of one folder: it holds no path separator.
    bool maskNamesFiles = false;
    // The author and the version can stand in a class comment of the chosen mode: careful and
    // precise mode keep every file compilable, so they take no text holding "*/", which would
    // end the comment early.
    bool textsFitMode = false;

    bool Passed() const { return rootFound && maskGiven && maskNamesFiles && textsFitMode; }
};

TSettingsCheck CheckRunSettings(const TRunSettings& settings);

// True when text holds "*/", which ends a block comment, also when spelled with unicode escapes.
bool EndsAComment(std::string_view text);

} // namespace quillmark
