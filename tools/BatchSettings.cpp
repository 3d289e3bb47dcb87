#include "tools/BatchSettings.h"

#include "tools/BatchPaths.h"

namespace quillmark::batch {

std::optional<TSettingsFile> ChosenSettings(const std::string& config, bool noConfig,
                                            const std::vector<std::string>& operands,
                                            const std::string& stdinFilepath) {
    if (noConfig) {
        return std::nullopt;
    }
    if (!config.empty()) {
        return ReadSettingsFile(config);
    }
    const auto mixed = [](const std::string& one, const std::string& other) {
        return ESettingsError(one + ", but " + other +
                              ": name one settings file with --config, or run them apart");
    };
    std::optional<TSettingsFile> chosen;
    std::string chosenBy;
    // The first operand that finds no settings file, if one does.
    std::string without;
    for (const std::string& operand : operands) {
        const bool named = operand == "-" && stdinFilepath != "-";
        const std::optional<std::string> found =
            FindSettingsFile(OperandFolder(named ? stdinFilepath : operand));
        if (!found) {
            if (chosen) {
                throw mixed(chosenBy + " takes " + chosen->path, operand + " takes none");
            }
            without = without.empty() ? operand : without;
            continue;
        }
        if (!without.empty()) {
            throw mixed(without + " takes no settings file", operand + " takes " + *found);
        }
        if (chosen && chosen->path == *found) {
            continue;
        }
        TSettingsFile file = ReadSettingsFile(*found);
        if (chosen && file.settings != chosen->settings) {
            throw mixed(chosenBy + " takes the settings of " + chosen->path,
                        operand + " those of " + file.path);
        }
        if (!chosen) {
            chosen = std::move(file);
            chosenBy = operand;
        }
    }
    return chosen;
}

} // namespace quillmark::batch
