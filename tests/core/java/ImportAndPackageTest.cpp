// Import and package declarations, whose most frequent shapes are read by their bytes: every
// source reads as it does token by token, with the same declarations, package, errors and error
// lines.
#include "DeclarationSummary.h"
#include "core/java/JavaDeclarations.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace quillmark::java::test {
namespace {

// What a read gives: the line where it fails, or a line for the package and each declaration
// with its summary, offsets and doc comment.
std::vector<std::string> Described(std::string_view source, bool namesByBytes) {
    TReadOptions options;
    options.namesByBytes = namesByBytes;
    const TReadResult result = ReadDeclarations(source, options);
    if (!result.ok) {
        return {"fails at line " + std::to_string(result.errorLine)};
    }
    std::vector<std::string> lines;
    const auto describe = [&lines](const TDeclaration& declaration) {
        std::string line = Summary(declaration) + " at " + std::to_string(declaration.start) +
                           " line " + std::to_string(declaration.lineStart) +
                           (declaration.sharesLine ? " shares" : "");
        if (declaration.docComment) {
            line += " doc " + std::to_string(declaration.docComment->start) + '-' +
                    std::to_string(declaration.docComment->end);
        }
        lines.push_back(std::move(line));
    };
    if (result.package) {
        describe(*result.package);
    }
    for (const TDeclaration& declaration : result.declarations) {
        describe(declaration);
    }
    return lines;
}

void ExpectBothWays(std::string_view source, const std::vector<std::string>& expected) {
    SCOPED_TRACE(source);
    EXPECT_EQ(Described(source, true), expected);
    EXPECT_EQ(Described(source, false), expected);
}

TEST(ImportAndPackage, ReadAsTokenByToken) {
    const std::vector<TCase> cases = {
        {"package a.b;\nimport java.util.List;\nimport static java.lang.Math.*;\n/** A */\nclass "
         "A {}",
         {"package a.b at 0 line 0", "class A at 77 line 77 doc 68-76"}},
        {"import\tstatic\r\n a.B.* \n;import record.module.sealed;class A {}",
         {"class A at 52 line 23 shares"}},
        // Comments and whitespace inside: token by token.
        {"import a . b /* c */ ;\nimport /** d */ a.b;\n/** A */ class A {}",
         {"class A at 53 line 44 doc 44-52"}},
        {"import a.b; /** A */ class A {}", {"class A at 21 line 0 shares doc 12-20"}},
        {"/* c */ package a . /* x */ b;\nclass A {}",
         {"package a.b at 8 line 0", "class A at 31 line 31"}},
        // Bytes from 0x80 on, and escapes, which are read as what they stand for.
        {"import \xc3\xa4.b;\nimport a\\u002eb;\nimport \\u0061.b;\nclass A {}",
         {"class A at 47 line 47"}},
        {"package \\u0061\\u002e\\u0062;", {"package a.b at 0 line 0"}},
        // A package-info.java.
        {"/** P */\n@Deprecated\n@X(1) package p.q;\n", {"package p.q at 9 line 9 doc 0-8"}},
        {"package p;", {"package p at 0 line 0"}},
    };
    for (const TCase& c : cases) {
        ExpectBothWays(c.source, c.expected);
    }
}

TEST(ImportAndPackage, FailAtTheSameLineAsTokenByToken) {
    for (std::string_view line :
         {"import static.x;", "import static;", "import a..b;", "import a.;", "import 1a;",
          "import a.class;", "import _;", "import a.*.b;", "import a.*=;", "import a.b",
          "package a.*;", "package static a;", "package a.b"}) {
        const std::string source = "import x;\n" + std::string(line);
        ExpectBothWays(source, {"fails at line 2"});
        ExpectBothWays(source + " class A {}", {"fails at line 2"});
    }
}

// Every short run of the pieces that import and package declarations are made of, and of a few
// that break them, after "import" and an annotated, documented "package".
TEST(ImportAndPackage, EveryShortRunReadsAsTokenByToken) {
    constexpr std::array<std::string_view, 9> kPieces = {"a",      ".", "*",    " ",       ";",
                                                         "static", "_", "/**/", "\xc3\xa4"};
    constexpr std::size_t kLongest = 5;
    for (std::string_view start : {"import ", "/** P */ @A package "}) {
        std::vector<std::size_t> run;
        for (;;) {
            std::string source(start);
            for (std::size_t piece : run) {
                source += kPieces[piece];
            }
            source += "\nclass A {}";
            EXPECT_EQ(Described(source, true), Described(source, false)) << source;
            // The next run: the one after it of the same length, or the first that is longer.
            std::size_t i = 0;
            for (; i < run.size() && run[i] + 1 == kPieces.size(); ++i) {
                run[i] = 0;
            }
            if (i == run.size()) {
                if (run.size() == kLongest) {
                    break;
                }
                run.push_back(0);
            } else {
                ++run[i];
            }
        }
    }
}

} // namespace
} // namespace quillmark::java::test
