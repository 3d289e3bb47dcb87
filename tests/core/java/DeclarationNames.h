// Names of declaration kinds and access levels as the tests and reader_dump print them.
#pragma once

#include "core/java/JavaDeclarations.h"

#include <string>
#include <vector>

namespace quillmark::java::test {

const char* KindName(TDeclarationKind kind);
const char* AccessName(TAccessLevel access);
// The items separated by ",".
std::string Joined(const std::vector<std::string>& items);

} // namespace quillmark::java::test
