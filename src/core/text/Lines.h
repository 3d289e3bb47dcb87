// Lines of a text by the line list's rules: a line ends at CR LF, a lone CR or a lone LF.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillmark {

// The line end of the joined form, which every line of a line list's text is followed by.
inline constexpr std::string_view kCrLf = "\r\n";

// The 0-based index of the CR or LF that ends the line starting at from, or the text's size.
std::size_t LineEndFrom(std::string_view text, std::size_t from);

// Just past the line end at lineEnd: a CR, then an LF, each if there.
std::size_t PastLineEnd(std::string_view text, std::size_t lineEnd);

// The 0-based start of the line that holds the byte at offset: one past the last of the line
// end bytes (CR and LF by default) before offset, or 0.
std::size_t LineStartAt(std::string_view text, std::size_t offset,
                        std::string_view lineEnds = kCrLf);

} // namespace quillmark
