// Which settings file a quillmark-batch run takes.
#pragma once

#include "core/run/SettingsFile.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::batch {

// The settings of a run: config's file when given, none with noConfig, otherwise the one
// FindSettingsFile finds for the folder of each operand (a folder operand itself, a file's own
// folder; for standard input that of stdinFilepath, else the current folder). Operands that
// find different files must find the same settings in them. Throws ESettingsError for a file
// that cannot be read or holds what no option takes, and for operands whose settings differ.
std::optional<TSettingsFile> ChosenSettings(const std::string& config, bool noConfig,
                                            const std::vector<std::string>& operands,
                                            const std::string& stdinFilepath);

} // namespace quillmark::batch
