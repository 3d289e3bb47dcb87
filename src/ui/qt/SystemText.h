// Between the toolkit's texts and the system's byte strings: texts in the system's 8-bit
// encoding, paths in the file system's (both UTF-8 on Linux).
#pragma once

#include <QString>

#include <string>

namespace quillmark {

std::string SystemBytes(const QString& text);
QString SystemText(const std::string& bytes);

std::string PathBytes(const QString& path);
QString PathText(const std::string& path);

} // namespace quillmark
