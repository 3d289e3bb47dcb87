// A lexer's result as text, one line for the outcome and one for each token and comment, for
// comparing two ways of reaching it.
#pragma once

#include "core/java/JavaLexer.h"

#include <string>

namespace quillmark::java::test {

std::string LexResultText(const TLexResult& result);

} // namespace quillmark::java::test
