// The rewrite of one file's bytes in either of its two forms: every line ended with CR LF (the
// line list's joined form), or the file's own line ends kept with whole lines inserted. Both
// come from the one comment pass over the joined text; the kept form maps the pass's insertions
// back onto the input's line starts.
#pragma once

#include "core/coarse/InsertionFilter.h"
#include "core/edit/LineEndMode.h"
#include "core/run/LoadUnit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// One change of a rewrite in the input's bytes: [start, end) gives way to text.
struct TByteEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;

    bool operator==(const TByteEdit&) const = default;
};

struct TRewrite {
    // The rewritten file.
    std::string output;
    // The blocks the pass inserted, at offsets in the input's joined text (its lines each
    // followed by CR LF), in text order.
    std::vector<TInsertion> insertions;
    // Whether output differs from the input at all; a file that would not change need not be
    // written.
    bool changed = false;
};

// Runs the comment pass (through the filter, if any) over the input bytes and gives the
// rewritten file in the given form, with the pass's insertions.
// The default rewrite of bytes taken over: every line ended with CR LF, the doc comments
// inserted. The same output as RewriteText in CR LF mode, without a copy of the bytes.
std::string RewriteToCrLf(std::string input, std::string_view author, std::string_view version,
                          TInsertionFilter* filter);

TRewrite RewriteText(std::string_view input, std::string_view author, std::string_view version,
                     TInsertionFilter* filter, TLineEndMode mode);

// The line end that lines inserted in the kept form end with: the input's first line end, LF
// when it has none.
std::string_view FirstLineEnd(std::string_view input);

// The edits that turn the input into its rewrite, in order and none overlapping, from the
// pass's insertions (offsets in the joined text, as TRewrite has them). Keep: each insertion at
// the input's start of that line, its CR LF made the input's first line end. CrLf: the same
// insertions as they are, and every line end that is not CR LF made CR LF (also after a last
// line without one).
std::vector<TByteEdit> RewriteEdits(std::string_view input,
                                    const std::vector<TInsertion>& insertions, TLineEndMode mode);

// The input with the edits made.
std::string ApplyEdits(std::string_view input, const std::vector<TByteEdit>& edits);

} // namespace quillmark
