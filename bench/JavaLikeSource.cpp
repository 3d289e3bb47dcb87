/*
 * Builds deterministic Java-like text from one seeded splitmix64 generator that picks words from
 * fixed tables, with TWriter appending each line and its line end to a single output string.
 * MakeJavaLikeSource writes a header, then calls WriteClass until the text reaches the target
 * size, and WriteClass calls WriteMethod once per method. Every helper draws from the same TRandom
 * by reference, so the order of the Between and Pick calls is part of the output: reordering them
 * changes the text that a given seed gives.
 */
#include "JavaLikeSource.h"

#include <array>

namespace quillmark::bench {

namespace {

// splitmix64: small, fast and the same on every platform (unlike the standard distributions).
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // A number in [low, high].
    int Between(int low, int high) {
        // Requires high >= low; the range has high - low + 1 values, so Between(0, 2) gives 0, 1
        // or 2, and testing it against 0 below is roughly a one-in-three choice.
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    template <typename T, std::size_t N> const T& Pick(const std::array<T, N>& items) {
        // The index is Next() modulo N, so N must not be zero; every table here has at least four
        // entries.
        return items[Next() % N];
    }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 12> kNouns = {"account", "counter", "buffer", "record",
                                                     "ledger",  "token",   "entry",  "window",
                                                     "stream",  "parser",  "matrix", "vector"};
constexpr std::array<std::string_view, 10> kVerbs = {"add",   "find",  "load",  "store", "merge",
                                                     "check", "apply", "reset", "count", "update"};
constexpr std::array<std::string_view, 8> kTypes = {"int",    "long",         "String", "boolean",
                                                    "double", "List<String>", "byte[]", "Object"};
constexpr std::array<std::string_view, 5> kExceptions = {"IOException", "EOFException",
                                                         "IllegalStateException", "ParseException",
                                                         "InterruptedException"};
constexpr std::array<std::string_view, 4> kFieldModifiers = {"private", "protected",
                                                             "private static", "public static"};

// Writes lines of one file, each followed by the chosen line end.
class TWriter {
public:
    TWriter(std::string& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}

    // The fold appends the parts left to right, and an int part is written in decimal. A call with
    // one empty part still writes the line end, which is how blank lines are made.
    template <typename... Parts> void Line(const Parts&... parts) {
        (Append(parts), ...);
        out_.append(lineEnd_);
    }

private:
    void Append(std::string_view text) { out_.append(text); }
    void Append(int number) { out_.append(std::to_string(number)); }

    std::string& out_;
    std::string_view lineEnd_;
};

// Turns the first byte from lower to upper case by arithmetic, so the word must be non-empty and
// start with a to z, as every kNouns entry does; "record" becomes "Record".
std::string Capitalised(std::string_view word) {
    std::string result(word);
    result[0] = static_cast<char>(result[0] - 'a' + 'A');
    return result;
}

void WriteMethod(TWriter& w, TRandom& random, int index) {
    const bool isVoid = random.Between(0, 2) == 0;
    const std::string_view returnType = isVoid ? "void" : random.Pick(kTypes);
    std::string signature = std::string(random.Between(0, 3) == 0 ? "public static " : "public ") +
                            std::string(returnType) + " " + std::string(random.Pick(kVerbs)) +
                            Capitalised(random.Pick(kNouns)) + std::to_string(index) + "(";
    const int parameters = random.Between(0, 4);
    for (int p = 0; p < parameters; ++p) {
        signature += (p == 0 ? "" : ", ") + std::string(random.Pick(kTypes)) + " " +
                     std::string(random.Pick(kNouns)) + std::to_string(p);
    }
    signature += ")";
    const int exceptions = random.Between(0, 3);
    for (int e = 0; e < exceptions; ++e) {
        // The exceptions follow from the index, not from the generator, and wrap at the table's
        // five entries: index 4 with two exceptions gives "throws EOFException... " no,
        // kExceptions[4] then kExceptions[0], that is InterruptedException, IOException.
        signature += (e == 0 ? " throws " : ", ") + std::string(kExceptions[(index + e) % 5]);
    }
    w.Line("    ", signature, " {");
    if (random.Between(0, 2) == 0) {
        w.Line("        // Keeps the running total in step.");
    }
    const int statements = random.Between(1, 3);
    for (int s = 0; s < statements; ++s) {
        // With s = 1, index 2 and the noun "token", this writes "        total1 += token1 * 2;".
        w.Line("        total", s, " += ", random.Pick(kNouns), s, " * ", index, ";");
    }
    if (random.Between(0, 1) == 0) {
        w.Line("        if (total0 > ", random.Between(1, 999), ") {");
        w.Line("            total0 = 0;");
        w.Line("        }");
    }
    if (!isVoid) {
        w.Line("        return ", random.Pick(kNouns), "0;");
    }
    w.Line("    }");
}

void WriteClass(TWriter& w, TRandom& random, int index) {
    // The class name is a capitalised noun plus the class index, such as "Ledger7".
    const std::string name = Capitalised(random.Pick(kNouns)) + std::to_string(index);
    w.Line("public class ", name, " {");
    const int fields = random.Between(1, 4);
    for (int f = 0; f < fields; ++f) {
        w.Line("    ", random.Pick(kFieldModifiers), " ", random.Pick(kTypes), " ",
               random.Pick(kNouns), f, ";");
    }
    const int methods = random.Between(1, 4);
    for (int m = 0; m < methods; ++m) {
        w.Line("");
        // The method index is m, so method numbering starts again at 0 in each class, and each
        // method follows a blank line.
        WriteMethod(w, random, m);
    }
    w.Line("}");
    w.Line("");
}

} // namespace

std::string MakeJavaLikeSource(std::size_t targetBytes, std::string_view lineEnd,
                               std::uint64_t seed) {
    std::string out;
    // The extra room allows for the last class, which runs past targetBytes.
    out.reserve(targetBytes + 4096);
    TWriter w(out, lineEnd);
    TRandom random(seed);
    w.Line("package com.example.generated;");
    w.Line("");
    w.Line("import java.io.*;");
    w.Line("import java.util.List;");
    w.Line("");
    w.Line("/* Generated for the rewrite benchmark. */");
    // The size is tested only before each class, so the text ends with the first class that
    // reaches targetBytes. With a targetBytes of zero, only the header is written.
    for (int index = 0; out.size() < targetBytes; ++index) {
        WriteClass(w, random, index);
    }
    return out;
}

} // namespace quillmark::bench
