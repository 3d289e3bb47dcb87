#include "core/run/RunWords.h"

#include <algorithm>

namespace quillmark {

namespace {

// The index of value among words; words.size() when it is none of them.
std::size_t IndexOf(std::string_view value, const std::vector<std::string>& words) {
    return static_cast<std::size_t>(std::find(words.begin(), words.end(), value) - words.begin());
}

} // namespace

const std::vector<std::string>& ModeWords() {
    static const std::vector<std::string> words = {"precise", "careful", "classic"};
    return words;
}

const std::vector<std::string>& LineEndWords() {
    static const std::vector<std::string> words = {"keep", "crlf"};
    return words;
}

const std::vector<std::string>& LevelWords() {
    static const std::vector<std::string> words = {"public", "protected", "package", "private"};
    return words;
}

std::string WordRefusal(std::string_view value, const std::vector<std::string>& words) {
    if (IndexOf(value, words) < words.size()) {
        return {};
    }
    std::string refusal = std::string(value) + " not in {";
    for (std::size_t i = 0; i < words.size(); ++i) {
        refusal += (i == 0 ? "" : ",") + words[i];
    }
    return refusal + "}";
}

std::string ApplyPassWords(const TPassWords& words, TRunSettings& settings) {
    const struct {
        const char* option;
        const std::optional<std::string>& word;
        const std::vector<std::string>& words;
    } given[] = {{"--mode", words.mode, ModeWords()},
                 {"--line-ends", words.lineEnds, LineEndWords()},
                 {"--level", words.level, LevelWords()}};
    for (const auto& [option, word, known] : given) {
        if (word) {
            if (std::string refusal = WordRefusal(*word, known); !refusal.empty()) {
                return option + (": " + refusal);
            }
        }
    }
    if (words.mode) {
        constexpr TCommentMode kModes[] = {TCommentMode::Precise, TCommentMode::Careful,
                                           TCommentMode::Default};
        settings.mode = kModes[IndexOf(*words.mode, ModeWords())];
    }
    if (words.level && settings.mode != TCommentMode::Precise) {
        return "--level requires precise mode";
    }
    if (words.lineEnds) {
        settings.lineEnds = *words.lineEnds == "keep" ? TLineEndMode::Keep : TLineEndMode::CrLf;
    }
    if (words.level) {
        settings.level = static_cast<java::TAccessLevel>(IndexOf(*words.level, LevelWords()));
    }
    return {};
}

std::string NeedsValueText(std::string_view option, std::string_view valueName) {
    return std::string(option) + " needs a value: " + std::string(option) + " " +
           std::string(valueName);
}

std::string UnexpectedArgumentsText(const std::vector<std::string>& extras) {
    std::string text = extras.size() > 1 ? "The following arguments were not expected:"
                                         : "The following argument was not expected:";
    for (const std::string& extra : extras) {
        text += ' ' + extra;
    }
    return text;
}

} // namespace quillmark
