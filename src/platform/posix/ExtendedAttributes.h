// The extended attributes of an open file (POSIX ACLs among them), copied to another.
#pragma once

namespace quillmark {

// Copies every extended attribute of the file open as from to the file open as to. A file
// system that keeps none has none to copy: true. False when one cannot be read or set.
bool CopyExtendedAttributes(int from, int to);

} // namespace quillmark
