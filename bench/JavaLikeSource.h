// Deterministic Java-like source text for the rewrite benchmark: a package and import header,
// then many small classes with fields and small methods that take parameters and declare
// exceptions, the kind of file that gets a comment before almost every line of declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmark::bench {

// Text of at least targetBytes bytes (it stops after the first class that reaches the size),
// with lineEnd after every line. The same seed always gives the same text.
std::string MakeJavaLikeSource(std::size_t targetBytes, std::string_view lineEnd,
                               std::uint64_t seed);

} // namespace quillmark::bench
