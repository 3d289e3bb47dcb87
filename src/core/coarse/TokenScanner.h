// The token scanner of the coarse pass: coarse tokens over a text, by 1-based positions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark {

// Reads the next token at or after the 1-based position and moves the position just after it.
// A token is one of ( ) * , / ; { } alone, a maximal run of other non-blank bytes, or, at the
// end of the text, the empty token (the position then stays at the text's length + 1).
void NextToken(std::string_view text, std::size_t& position, std::string& token);
// The same, with the token as a view into text.
void NextToken(std::string_view text, std::size_t& position, std::string_view& token);

// The 1-based position of the first character of the line that holds the token just before
// position: one past the last CR or LF before position, or 1.
std::size_t LineStart(std::string_view text, std::size_t position);

} // namespace quillmark
