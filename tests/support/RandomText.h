// Random Java-like text for the property tests of the comment pass: words of a vocabulary with
// random gaps (blanks and line ends of every kind) between them.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace quillmark::test {

inline const std::vector<std::string> kAnyGaps = {" ", " ", " ", "\t", "\r\n", "\n", "\r", ""};

// Up to 120 words of the vocabulary, each followed by one of the gaps.
inline std::string RandomText(std::mt19937& random, const std::vector<std::string>& vocabulary,
                              const std::vector<std::string>& gaps = kAnyGaps) {
    std::string text;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) {
        text += vocabulary[random() % vocabulary.size()];
        text += gaps[random() % gaps.size()];
    }
    return text;
}

} // namespace quillmark::test
