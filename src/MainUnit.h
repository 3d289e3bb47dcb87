// The main window and the extraction of the mask from a file type text.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

// The mask of a file type text: what stands between its first "(" and the first ")" after it;
// a text without "(" is taken from its start, one without ")" after it to its end. Nothing is
// trimmed. "Java (*.java)" gives "*.java".
std::string ExtractMask(std::string_view fileType);

} // namespace quillmark
