// One text through the run's rewrite, as the tests of the edit layer take it.
#pragma once

#include "core/run/Rewrite.h"

#include <string>
#include <string_view>

namespace quillmark::test {

// The rewrite of input with author "Dev" and version "1", by a rewriter of its own.
inline TRewrite Rewritten(std::string_view input, TCommentMode mode, TLineEndMode lineEnds) {
    TFileRewriter rewriter("Dev", "1", mode, lineEnds);
    return rewriter.Rewrite(std::string(input));
}

inline TCommentMode CarefulIf(bool careful) {
    return careful ? TCommentMode::Careful : TCommentMode::Default;
}

} // namespace quillmark::test
