// The two forms a rewritten file can take.
#pragma once

#include <cstdint>

namespace quillmark {

enum class TLineEndMode : std::uint8_t {
    // Every line ends with CR LF, the last one included.
    CrLf,
    // Every line end of the input stays as it is (LF, CR LF, lone CR), a last line without one
    // keeps lacking it, and each inserted line ends as the line it goes before does (at the end,
    // or before a last line without a line end, as the line before does; LF when there is none).
    Keep,
};

} // namespace quillmark
