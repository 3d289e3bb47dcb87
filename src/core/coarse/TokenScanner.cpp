#include "core/coarse/TokenScanner.h"

#include "core/text/ByteClasses.h"
#include "core/text/Lines.h"

#include <array>
#include <cstdint>

namespace quillmark {

namespace {

enum class TCharClass : std::uint8_t { Word, Blank, Single };

constexpr std::array<TCharClass, 256> MakeClassTable() {
    std::array<TCharClass, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c) {
        if (IsBlank(static_cast<char>(c))) {
            table[c] = TCharClass::Blank;
        }
    }
    for (const unsigned char c : {'(', ')', '*', ',', '/', ';', '{', '}'}) {
        table[c] = TCharClass::Single;
    }
    return table;
}

constexpr std::array<TCharClass, 256> kClassOf = MakeClassTable();

TCharClass ClassOf(char c) {
    return kClassOf[static_cast<unsigned char>(c)];
}

} // namespace

void NextToken(std::string_view text, std::size_t& position, std::string_view& token) {
    const std::size_t n = text.size();
    std::size_t p = position;
    while (p <= n && ClassOf(text[p - 1]) == TCharClass::Blank) {
        ++p;
    }
    if (p > n) {
        token = {};
        position = n + 1;
        return;
    }
    const std::size_t start = p;
    if (ClassOf(text[p - 1]) == TCharClass::Single) {
        ++p;
    } else {
        while (p <= n && ClassOf(text[p - 1]) == TCharClass::Word) {
            ++p;
        }
    }
    token = text.substr(start - 1, p - start);
    position = p;
}

void NextToken(std::string_view text, std::size_t& position, std::string& token) {
    std::string_view view;
    NextToken(text, position, view);
    token.assign(view);
}

std::size_t LineStart(std::string_view text, std::size_t position) {
    return LineStartAt(text, position - 1) + 1;
}

} // namespace quillmark
