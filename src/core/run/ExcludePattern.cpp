#include "core/run/ExcludePattern.h"

#include <algorithm>
#include <vector>

namespace quillmark {

namespace {

// The end of the set that begins at pattern[open] ("["), just past its "]"; 0 when it is never
// closed.
std::size_t SetEnd(std::string_view pattern, std::size_t open) {
    std::size_t at = open + 1;
    if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
        ++at;
    }
    if (at < pattern.size() && pattern[at] == ']') {
        ++at;
    }
    while (at < pattern.size() && pattern[at] != ']') {
        ++at;
    }
    return at < pattern.size() ? at + 1 : 0;
}

// Whether byte c is in the set pattern[open, end) (the brackets included).
bool InSet(std::string_view pattern, std::size_t open, std::size_t end, char c) {
    std::size_t at = open + 1;
    const bool negated = pattern[at] == '!' || pattern[at] == '^';
    at += negated ? 1 : 0;
    bool found = false;
    for (const std::size_t last = end - 1; at < last; ++at) {
        const auto low = static_cast<unsigned char>(pattern[at]);
        if (at + 2 < last && pattern[at + 1] == '-') {
            const auto high = static_cast<unsigned char>(pattern[at + 2]);
            const auto byte = static_cast<unsigned char>(c);
            found = found || (low <= byte && byte <= high);
            at += 2;
        } else {
            found = found || pattern[at] == c;
        }
    }
    return found != negated;
}

// Whether pattern[at] matches byte c alone ("?", a set, an escaped or an ordinary byte), and
// where the pattern goes on after it.
bool MatchesOne(std::string_view pattern, std::size_t& at, char c) {
    const char p = pattern[at];
    if (p == '?') {
        ++at;
        return true;
    }
    if (p == '[') {
        if (const std::size_t end = SetEnd(pattern, at); end != 0) {
            const bool in = InSet(pattern, at, end, c);
            at = end;
            return in;
        }
    }
    if (p == '\\' && at + 1 < pattern.size()) {
        ++at;
    }
    return pattern[at++] == c;
}

// Whether one component of a pattern matches one component of a path (neither holds a "/"). A
// "*" that fails is taken back only to the last "*" met, one byte further each time: the bytes
// matched before that star are never tried again, so the time is bounded by the product of the
// two lengths, never exponential in the number of stars.
bool ComponentMatches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
            continue;
        }
        std::size_t next = p;
        if (p < pattern.size() && MatchesOne(pattern, next, name[n])) {
            p = next;
            ++n;
            continue;
        }
        if (starP == std::string_view::npos) {
            return false;
        }
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// The components of a pattern: split at each "/" (an escaped one too) that is not inside a set.
std::vector<std::string_view> PatternComponents(std::string_view pattern) {
    std::vector<std::string_view> components;
    std::size_t begin = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern[at] == '[' && SetEnd(pattern, at) != 0) {
            at = SetEnd(pattern, at);
        } else if (pattern[at] == '\\' && at + 1 < pattern.size() && pattern[at + 1] == '/') {
            components.push_back(pattern.substr(begin, at - begin));
            at += 2;
            begin = at;
        } else if (pattern[at] == '/') {
            components.push_back(pattern.substr(begin, at - begin));
            begin = ++at;
        } else {
            at += pattern[at] == '\\' ? 2 : 1;
        }
    }
    components.push_back(pattern.substr(std::min(begin, pattern.size())));
    // A "**" at the end after something stands for what lies below it: at least one component.
    if (components.size() > 1 && components.back() == "**") {
        components.back() = "*";
        components.emplace_back("**");
    }
    return components;
}

std::vector<std::string_view> PathComponents(std::string_view path) {
    std::vector<std::string_view> components;
    for (std::size_t begin = 0;;) {
        const std::size_t end = path.find('/', begin);
        components.push_back(path.substr(begin, std::min(end, path.size()) - begin));
        if (end == std::string_view::npos) {
            return components;
        }
        begin = end + 1;
    }
}

// The whole path against the whole pattern, component by component, "**" standing for any
// number of components: as within a component, a failure goes back only to the last "**", one
// component further each time.
bool Matches(std::string_view pattern, std::string_view path) {
    const std::vector<std::string_view> parts = PatternComponents(pattern);
    const std::vector<std::string_view> names = PathComponents(path);
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < names.size()) {
        if (p < parts.size() && parts[p] == "**") {
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < parts.size() && ComponentMatches(parts[p], names[n])) {
            ++p;
            ++n;
            continue;
        }
        if (starP == std::string_view::npos) {
            return false;
        }
        p = starP;
        n = ++starN;
    }
    while (p < parts.size() && parts[p] == "**") {
        ++p;
    }
    return p == parts.size();
}

} // namespace

bool MatchesGlob(std::string_view pattern, std::string_view path) {
    return Matches(pattern, path);
}

bool ExcludedBy(std::string_view pattern, std::string_view path) {
    // A trailing "/" names folders only, as in "build/": never the file itself.
    const bool foldersOnly = pattern.ends_with('/');
    while (pattern.ends_with('/')) {
        pattern.remove_suffix(1);
    }
    if (pattern.empty()) {
        return false;
    }
    const bool anchored = pattern.starts_with('/') || pattern.starts_with("./");
    if (anchored) {
        pattern.remove_prefix(pattern.starts_with('/') ? 1 : 2);
    } else if (pattern.find('/') == std::string_view::npos) {
        // Each component in turn; for folders only, not the last one, the file's own name.
        for (std::size_t begin = 0;;) {
            const std::size_t end = path.find('/', begin);
            if (end == std::string_view::npos && foldersOnly) {
                return false;
            }
            const std::size_t stop = std::min(end, path.size());
            if (Matches(pattern, path.substr(begin, stop - begin))) {
                return true;
            }
            if (end == std::string_view::npos) {
                return false;
            }
            begin = end + 1;
        }
    }
    if (pattern.empty()) {
        return false;
    }
    // Any folder the path lies in, or the path itself.
    for (std::size_t end = 0; end != std::string_view::npos; end = path.find('/', end + 1)) {
        if (end > 0 && Matches(pattern, path.substr(0, end))) {
            return true;
        }
    }
    return !foldersOnly && Matches(pattern, path);
}

} // namespace quillmark
