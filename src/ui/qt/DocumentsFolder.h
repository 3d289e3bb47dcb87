// Where the desktop keeps the user's documents.
#pragma once

#include <QString>

namespace quillmark {

// The user's documents folder as the desktop names it, or empty when it cannot be told.
QString DocumentsFolder();

} // namespace quillmark
