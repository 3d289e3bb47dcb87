// One-line summaries of the declarations ReadDeclarations finds, for tables of cases: the
// kind, two spaces of indentation per depth, names, type parameters, parameters, thrown types,
// "void" for a method that returns nothing and "@Override".
#pragma once

#include "core/java/JavaDeclarations.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::java::test {

std::string Summary(const TDeclaration& declaration);
// The summaries of a source that must read without failure.
std::vector<std::string> Summaries(std::string_view source);

// A small source and what is expected of it.
struct TCase {
    std::string_view source;
    std::vector<std::string> expected;
};

// Checks each case's summaries, naming the case's source on a failure.
void CheckSummaries(const std::vector<TCase>& cases);

} // namespace quillmark::java::test
