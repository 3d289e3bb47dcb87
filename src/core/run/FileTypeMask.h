// The mask of a file type text, as the main window's file type box and the companion's --type
// give it.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// The mask of a file type text: what stands between its first "(" and the first ")" after it;
// a text without "(" is taken from its start, one without ")" after it to its end. Nothing is
// trimmed. "Java (*.java)" gives "*.java".
std::string ExtractMask(std::string_view fileType);

} // namespace quillmark
