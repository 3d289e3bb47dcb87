// exclude_bench: times the exclude patterns that a backtracking matcher takes exponential time
// on, beside a plain pattern over the same path, and prints the ratios. Run by hand; it is not
// a test.
#include "core/run/ExcludePattern.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// The best of five rounds: microseconds per match.
double MicrosPerMatch(const std::string& pattern, const std::string& path, int matches) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        int excluded = 0;
        for (int i = 0; i < matches; ++i) {
            excluded += quillmark::ExcludedBy(pattern, path) ? 1 : 0;
        }
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / matches);
        if (excluded != 0) {
            std::printf("unexpected match of %s\n", pattern.c_str());
        }
    }
    return best;
}

} // namespace

int main() {
    const std::string name(120, 'a');
    std::string deep;
    for (int level = 0; level < 60; ++level) {
        deep += "d/";
    }
    deep += "A.java";
    struct {
        const char* label;
        std::string pattern;
        std::string plain;
        const std::string& path;
    } const cases[] = {
        {"stars in one name of 120 bytes", "*a*a*a*a*a*a*b", "*b", name},
        {"** over a path 60 folders deep", "**/**/**/**/**/**/b", "**/b", deep},
    };
    for (const auto& c : cases) {
        const double hard = MicrosPerMatch(c.pattern, c.path, 200);
        const double plain = MicrosPerMatch(c.plain, c.path, 200);
        std::printf("%s: %s %.1f us, %s %.1f us, ratio %.1f\n", c.label, c.pattern.c_str(), hard,
                    c.plain.c_str(), plain, hard / plain);
    }
    return 0;
}
