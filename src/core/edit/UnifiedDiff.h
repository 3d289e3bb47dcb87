// A unified diff of one file's rewrite, as `git apply` and `patch -p1` take it.
#pragma once

#include "core/edit/Render.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// A path as a diff header names it: as it is, unless it holds a control byte, a double quote,
// a backslash or a byte outside ASCII; then in double quotes, those bytes written as C escapes
// (\t, \n, \", \\ and the like) and the rest of them as three-digit octal escapes.
std::string QuoteDiffPath(std::string_view path);

// The diff that turns input into output, given the edits that do it (in order, none
// overlapping, as InputEdits gives them): headers "--- a/REL" and "+++ b/REL" (quoted), then
// hunks with three lines of context. Lines are cut at LF only, so a lone CR stays inside its
// line, and a last line without LF is followed by "\ No newline at end of file". Each run of
// lines that the edits touch shows as removed and added whole, or as added only where the edits
// only insert whole lines. Empty when output equals input.
std::string UnifiedDiff(std::string_view rel, std::string_view input, std::string_view output,
                        const std::vector<TByteEdit>& edits);

} // namespace quillmark
