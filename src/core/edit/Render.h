// The renderer: a text and the plan of its edits give the output in either of the two forms of
// a rewritten file, every line ended with CR LF (the line list's joined form) or the input's
// own line ends kept with whole lines put in.
#pragma once

#include "core/edit/EditPlan.h"
#include "core/edit/LineEndMode.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// One change in the input's bytes: [start, end) gives way to text.
struct TByteEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;

    bool operator==(const TByteEdit&) const = default;
};

// The joined text with the plan's edits made: the CR LF form of the rewrite.
std::string RenderJoined(std::string_view joined, const TEditPlan& plan);

// The edits that turn the input into its rewrite, in order and none overlapping, from the plan
// of its joined text. Keep: each edit on the input's lines that the joined lines stand for, its
// CR LF made the line end of the input's line it goes before (or replaces the first of); before
// a last line without a line end, or at the end, the line end of the line before; LF in a text
// without any. CrLf: the same edits, and every line end outside them
// that is not CR LF made CR LF (also after a last line without one).
std::vector<TByteEdit> InputEdits(std::string_view input, const TEditPlan& plan, TLineEndMode mode);

// Takes the edits one at a time; it may move from the one it is given.
using TByteEditSink = std::function<void(TByteEdit&)>;

// The same edits, given to sink in order as they are found, none of them kept: a text whose
// every line end changes costs no memory per line.
void ForEachInputEdit(std::string_view input, const TEditPlan& plan, TLineEndMode mode,
                      const TByteEditSink& sink);

// The input with the edits made.
std::string ApplyEdits(std::string_view input, const std::vector<TByteEdit>& edits);

} // namespace quillmark
