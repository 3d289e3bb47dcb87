// The words that name a run's pass, line ends and precise level on a command line, shared by
// the companion's options and the window's start options so that both take and refuse them
// alike.
#pragma once

#include "core/run/RunSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// --mode: "precise", "careful", "classic" (the token pass every comment goes in with).
const std::vector<std::string>& ModeWords();
// --line-ends: "keep", "crlf".
const std::vector<std::string>& LineEndWords();
// --level, widest first: "public", "protected", "package", "private".
const std::vector<std::string>& LevelWords();

// Empty when value is one of words; else why not: "foo not in {keep,crlf}".
std::string WordRefusal(std::string_view value, const std::vector<std::string>& words);

// The pass, line ends and level a command line names by these words; a word left out leaves
// the settings' own value.
struct TPassWords {
    std::optional<std::string> mode;
    std::optional<std::string> lineEnds;
    std::optional<std::string> level;
};

// Sets the settings' mode, line ends and level from the words. Gives the refusal of the first
// word that is none of its option's (prefixed with the option's name: "--mode: foo not in
// {...}"), or of a level given outside precise mode; empty when all are taken.
std::string ApplyPassWords(const TPassWords& words, TRunSettings& settings);

// The refusals of a command line that both front ends give alike: "--mode needs a value: --mode
// MODE", and "The following argument was not expected: -x" (or "arguments", for several).
std::string NeedsValueText(std::string_view option, std::string_view valueName);
std::string UnexpectedArgumentsText(const std::vector<std::string>& extras);

} // namespace quillmark
