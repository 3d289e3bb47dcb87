#include "core/run/SettingsFile.h"

#include "platform/DirSearch.h"
#include "platform/FileErrors.h"
#include "platform/FileStreams.h"
#include "platform/LinkTarget.h"

#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>

namespace quillmark {

namespace {

// One line a key: a new long option that a settings file may set is one more line here.
constexpr TSettingKey kSettingKeys[] = {
    {"type", TSettingKind::Text},
    {"author", TSettingKind::Text},
    {"doc-version", TSettingKind::Text},
    {"mode", TSettingKind::Text},
    {"level", TSettingKind::Text},
    {"line-ends", TSettingKind::Text},
    {"exclude", TSettingKind::Texts},
    {"force-exclude", TSettingKind::Flag},
    {"no-ignore", TSettingKind::Flag},
    {"jobs", TSettingKind::Number},
    {"stop-on-error", TSettingKind::Flag},
    {"color", TSettingKind::Text},
    {"include-generated", TSettingKind::Flag},
    {"release", TSettingKind::Number},
    {"overriders", TSettingKind::Text},
    {"class-path", TSettingKind::Text},
};

const char* KindText(TSettingKind kind) {
    switch (kind) {
    case TSettingKind::Text:
        return "a string";
    case TSettingKind::Texts:
        return "a list of strings";
    case TSettingKind::Flag:
        return "true or false";
    case TSettingKind::Number:
        return "an integer";
    }
    return "";
}

[[noreturn]] void Refuse(const std::string& path, std::size_t line, std::string_view key,
                         const std::string& reason) {
    std::string text = path + ":" + std::to_string(line) + ": ";
    if (!key.empty()) {
        text.append(key).append(": ");
    }
    throw ESettingsError(text + reason);
}

// The value of node as kind takes it; nothing when it is of another kind.
std::optional<std::vector<std::string>> ValuesOf(const toml::node& node, TSettingKind kind) {
    switch (kind) {
    case TSettingKind::Text:
        if (const auto* text = node.as_string()) {
            return std::vector<std::string>{text->get()};
        }
        break;
    case TSettingKind::Texts:
        if (const auto* list = node.as_array()) {
            std::vector<std::string> values;
            for (const toml::node& item : *list) {
                const auto* text = item.as_string();
                if (text == nullptr) {
                    return std::nullopt;
                }
                values.push_back(text->get());
            }
            return values;
        }
        break;
    case TSettingKind::Flag:
        if (const auto* flag = node.as_boolean()) {
            return std::vector<std::string>{flag->get() ? "true" : "false"};
        }
        break;
    case TSettingKind::Number:
        if (const auto* number = node.as_integer()) {
            return std::vector<std::string>{std::to_string(number->get())};
        }
        break;
    }
    return std::nullopt;
}

bool Exists(const std::string& path) {
    int error = 0;
    return ExaminePath(path, error) != TPathKind::Missing;
}

bool IsSeparator(char c) {
    return HoldsPathSeparator(std::string_view(&c, 1));
}

// Where the first separator of path stands; its size when it has none.
std::size_t FirstSeparator(std::string_view path) {
    return static_cast<std::size_t>(std::find_if(path.begin(), path.end(), IsSeparator) -
                                    path.begin());
}

// The folder as an absolute path, its links resolved where the system can tell them, without
// a trailing separator unless it is a root ("/", "C:\\").
std::string AbsoluteFolder(const std::string& folder) {
    std::string resolved = ResolvedPath(folder);
    if (resolved.empty() || !std::filesystem::path(resolved).is_absolute()) {
        resolved = std::filesystem::absolute(folder).lexically_normal().string();
    }
#ifdef _WIN32
    // A folder given with "/" between its components is the same folder: its files are named
    // with the system's separators, as every other path of the search is.
    std::replace(resolved.begin(), resolved.end(), '/', '\\');
#endif
    while (resolved.size() > FirstSeparator(resolved) + 1 && IsSeparator(resolved.back())) {
        resolved.pop_back();
    }
    return resolved;
}

// name in folder; a root ends in its separator already.
std::string InFolder(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || !IsSeparator(path.back())) {
        path.push_back(kPathSeparator);
    }
    return path.append(name);
}

} // namespace

std::span<const TSettingKey> SettingKeys() {
    return kSettingKeys;
}

TSettingsFile ParseSettings(const std::string& path, std::string_view text) {
    toml::table table;
    try {
        table = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        Refuse(path, error.source().begin.line, {}, std::string(error.description()));
    }
    TSettingsFile file{path, {}};
    for (const auto& [key, node] : table) {
        const std::size_t line = key.source().begin.line;
        const std::string_view name = key.str();
        const auto known = std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                                        [&](const TSettingKey& k) { return k.name == name; });
        if (known == std::end(kSettingKeys)) {
            Refuse(path, line, name, "no such setting (each key is a long option, as \"mode\")");
        }
        std::optional<std::vector<std::string>> values = ValuesOf(node, known->kind);
        if (!values) {
            Refuse(path, node.source().begin.line, name,
                   std::string("takes ") + KindText(known->kind));
        }
        file.settings.push_back({std::string(name), known->kind, std::move(*values), line});
    }
    // The reader keeps a table's keys in name order: they are told in the file's.
    std::stable_sort(file.settings.begin(), file.settings.end(),
                     [](const TSetting& a, const TSetting& b) { return a.line < b.line; });
    return file;
}

TSettingsFile ReadSettingsFile(const std::string& path) {
    std::string text;
    try {
        text = ReadFileBytes(path);
    } catch (const EFileError& error) {
        // A failure without the system's reason names the file itself.
        throw ESettingsError(error.SystemError() != 0
                                 ? path + ": " + SystemErrorText(error.SystemError())
                                 : std::string(error.what()));
    }
    return ParseSettings(path, text);
}

std::optional<std::string> FindSettingsFile(const std::string& folder) {
    for (std::string at = AbsoluteFolder(folder);;) {
        if (std::string candidate = InFolder(at, kSettingsFileName); Exists(candidate)) {
            return candidate;
        }
        const std::size_t first = FirstSeparator(at);
        if (first + 1 >= at.size() || Exists(InFolder(at, ".git"))) {
            return std::nullopt;
        }
        std::size_t cut = at.size();
        while (!IsSeparator(at[cut - 1])) {
            --cut;
        }
        // The parent keeps its separator where it is the root.
        at.resize(cut - 1 == first ? cut : cut - 1);
    }
}

} // namespace quillmark
