// The vector scans that find the bytes a bracketed stretch must look at: they mark exactly the
// bytes that are not plain, and the lexer and the reader pass over brackets with each of them as
// with the scan through tables, up to the same tokens, stops, errors and declarations.
#include "core/java/ByteScan.h"
#include "JavaSample.h"
#include "LexResultText.h"
#include "core/java/JavaDeclarations.h"
#include "core/java/JavaLexer.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillmark::java {
namespace {

using detail::TByteScan;

std::vector<TByteScan> VectorScans() {
    std::vector<TByteScan> scans;
    for (TByteScan scan : {TByteScan::Ssse3, TByteScan::Avx2}) {
        if (detail::CanRun(scan)) {
            scans.push_back(scan);
        }
    }
    return scans;
}

// Every byte value at every position of the 64 bytes, and every number of bytes left at the end.
TEST(ByteScan, MaskMarksExactlyTheBytesThatAreNotPlain) {
    std::string text;
    for (int c = 0; c < 256; ++c) {
        text += static_cast<char>(c);
    }
    text += std::string(text.rbegin(), text.rend());
    for (TByteScan scan : VectorScans()) {
        const detail::TLookMask lookMask = detail::LookMaskOf(scan);
        ASSERT_NE(lookMask, nullptr);
        for (std::size_t offset = 0; offset < text.size(); ++offset) {
            std::uint64_t expected = 0;
            for (std::size_t i = 0; i < 64 && offset + i < text.size(); ++i) {
                if (!detail::kPlain[static_cast<unsigned char>(text[offset + i])]) {
                    expected |= std::uint64_t{1} << i;
                }
            }
            ASSERT_EQ(lookMask(text, offset), expected)
                << "scan " << static_cast<int>(scan) << " at " << offset;
        }
    }
}

bool Opens(const TToken& token) {
    return token.word == TWord("(").id || token.word == TWord("[").id ||
           token.word == TWord("{").id;
}

// What a reader meets when it passes over every other opening bracket by bytes and lexes into
// the rest: each pass's result and stop, then every token and comment and the error.
std::string Walk(std::string_view text, TByteScan scan) {
    TJavaLexer lexer(text, {}, scan);
    std::ostringstream out;
    for (std::size_t i = 0; lexer.Token(i).kind != TTokenKind::End; ++i) {
        if (i % 2 == 1 && Opens(lexer.Token(i)) && i + 1 == lexer.Result().tokens.size()) {
            std::size_t stop = 0;
            const bool matched = lexer.SkipBracketed(stop);
            out << "skip " << matched << " stop " << stop << '\n';
            if (!matched) {
                break;
            }
        }
    }
    lexer.Finish();
    return out.str() + test::LexResultText(lexer.Result());
}

// Where the reader stops, or where each declaration it reads begins.
std::string Read(std::string_view source, TByteScan scan) {
    TReadOptions options;
    options.byteScan = scan;
    const TReadResult result = ReadDeclarations(source, options);
    std::string read = "stops on line " + std::to_string(result.errorLine) + '\n';
    for (const TDeclaration& declaration : result.declarations) {
        read += std::to_string(declaration.start) + ' ' + declaration.name + '\n';
    }
    return read;
}

void ExpectScansAgree(std::string_view text) {
    const std::string walked = Walk(text, TByteScan::Scalar);
    const std::string read = Read(text, TByteScan::Scalar);
    for (TByteScan scan : VectorScans()) {
        SCOPED_TRACE(testing::Message() << "scan " << static_cast<int>(scan) << " on:\n" << text);
        ASSERT_EQ(Walk(text, scan), walked);
        ASSERT_EQ(Read(text, scan), read);
    }
}

// Each byte that needs a look, and each literal and comment, at every offset around the edges of
// 16, 32 and 64 bytes after the bracket, in a body that goes on and in one that ends right after
// it.
TEST(ByteScan, EveryScanAgreesAroundBlockEdges) {
    // Literals and comments also right before a bracket: the byte after them needs a look too.
    const std::vector<std::string> specials = {
        "(",       ")",         "]",    "}",
        "{[(",     "\"s\"",     "'c'(", "\"open",
        "'\\''",   "/",         "/=2",  "//c\n}",
        "/* c */", "/** d */]", "/*",   "\"\"\"\n t\n\"\"\")",
        "\\",      "#",         "`",    std::string(1, '\0'),
        "\x1a",    "\x7f",      "\x01", "\v"};
    const std::string plain = "a1 +;.\t\xc3\xa4<>=\r\n_$";
    std::string filler;
    while (filler.size() < 200) {
        filler += plain;
    }
    for (const std::string& special : specials) {
        for (std::size_t offset = 0; offset <= 140; ++offset) {
            const std::string body = "f(){" + filler.substr(0, offset) + special;
            ExpectScansAgree(body);
            ExpectScansAgree(body + filler.substr(0, 70) + "}" + filler.substr(0, offset) + "}");
        }
    }
}

// The sample with bytes replaced, inserted and removed, and cut at a random length.
TEST(ByteScan, EveryScanAgreesOnMutatedSources) {
    std::mt19937 random(20261217);
    const std::string_view alphabet = "(){}[]\"'/*\\\n\r#`\x7f\x1a\x01 a;";
    for (int round = 0; round < 2000; ++round) {
        std::string source(test::kSample);
        for (int edit = 0; edit < 1 + static_cast<int>(random() % 4); ++edit) {
            const std::size_t at = random() % source.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                source[at] = c;
                break;
            case 1:
                source.insert(at, 1, c);
                break;
            default:
                source.erase(at, random() % 40);
                break;
            }
        }
        if (random() % 2 == 0) {
            source.resize(random() % (source.size() + 1));
        }
        ExpectScansAgree(source);
    }
}

} // namespace
} // namespace quillmark::java
