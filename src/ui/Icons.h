// The application's pictures: its icon (the windows, the About box, the desktop entry) and the
// open-folder glyph of the browse button.
#pragma once

#include <QIcon>

namespace quillmark {

QIcon ApplicationIcon();
QIcon OpenFolderIcon();

} // namespace quillmark
