// The settings file of a tree, .quillmark.toml: the long options of a run, each under its own
// name ("mode = \"careful\"", "exclude = [\"build/**\"]"), read once for every program that runs
// over the tree. Plain C++ over a TOML reader: no window library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

constexpr std::string_view kSettingsFileName = ".quillmark.toml";

// What a key's value is in the file: a string, an array of strings, a boolean or an integer.
enum class TSettingKind : std::uint8_t { Text, Texts, Flag, Number };

struct TSettingKey {
    std::string_view name;
    TSettingKind kind;
};

// The keys a settings file may hold, each the name of a long option without its "--".
std::span<const TSettingKey> SettingKeys();

// One key of a settings file with its value as an option takes it: a text; the texts of a list,
// in order; "true" or "false" for a flag; an integer's decimal digits.
struct TSetting {
    std::string key;
    TSettingKind kind = TSettingKind::Text;
    std::vector<std::string> values;
    // Where the key stands in the file, from 1.
    std::size_t line = 0;

    bool operator==(const TSetting& other) const {
        return key == other.key && values == other.values;
    }
};

struct TSettingsFile {
    // The file's name, as it was found or given.
    std::string path;
    // Its keys in the order they stand in the file.
    std::vector<TSetting> settings;
};

// A settings file that cannot be read, is no TOML, or holds a key no option has or a value of
// the wrong kind. what() names the file, the line and the key: "FILE:3: mode: ...".
class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the settings file at path (its bytes as they are; TOML is UTF-8). Throws ESettingsError.
TSettingsFile ReadSettingsFile(const std::string& path);
// The same over text that has been read already, named path in the errors.
TSettingsFile ParseSettings(const std::string& path, std::string_view text);

// The settings file that applies to folder: .quillmark.toml in it or in the nearest folder
// above it, the search ending at the folder that holds ".git" (the root of its repository) or
// at the file system's root. Nothing when there is none.
std::optional<std::string> FindSettingsFile(const std::string& folder);

} // namespace quillmark
