// The command line of quillmark-batch.
#pragma once

#include <optional>
#include <string>

namespace quillmark::batch {

struct TBatchOptions {
    std::string type = "Java (*.java)";
    std::string author = "Vorlenko";
    std::string version = "0.1.0";
    bool yes = false;
    bool list = false;
    bool quiet = false;
    bool careful = false;
    std::string root;
};

// Reads the arguments as raw bytes. Gives the options, or, when the program has to end at once
// (--help, --version, a wrong command line), prints what is due and sets exitCode.
std::optional<TBatchOptions> ParseBatchOptions(int argc, const char* const* argv, int& exitCode);

} // namespace quillmark::batch
