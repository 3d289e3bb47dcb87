// The command line of quillmark-batch.
#pragma once

#include <optional>
#include <string>

namespace quillmark::batch {

// The program's exit codes; a stop ends it with 128 + the signal's number (see Console.h).
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // declined, a file failed, or output that could not be written
constexpr int kExitRefused = 2; // a wrong command line, or no terminal to ask on

// The number of cores, at least 1.
int DefaultJobs();

struct TBatchOptions {
    std::string FType = "Java (*.java)";
    std::string FAuthor = "Vorlenko";
    std::string FVersion = "0.1.0";
    bool FYes = false;
    bool FList = false;
    bool FQuiet = false;
    bool FCareful = false;
    bool FKeepLineEnds = false;
    bool FDiff = false;
    int FJobs = DefaultJobs(); // the number of files rewritten at once
    std::string FRoot;
};

// Reads the arguments as raw bytes. Gives the options, or, when the program has to end at once
// (--help, --version, a wrong command line or a mask that names no files), prints what is due
// and sets exitCode.
std::optional<TBatchOptions> ParseBatchOptions(int argc, const char* const* argv, int& exitCode);

} // namespace quillmark::batch
