// The command line of quillmark-batch.
#pragma once

#include "core/run/RunSettings.h"
#include "tools/DiffColour.h"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::batch {

// The program's exit codes; a stop ends it with 128 + the signal's number (see Console.h).
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // declined, a file failed, output that could not be written, or
                                // a check that found files to change
constexpr int kExitRefused = 2; // a wrong command line, or no terminal to ask on

// A run that only looks and judges (--check) tells its findings apart from its troubles, so
// that a gate in CI fails for the right reason: 0 nothing found, 1 something found, 2 something
// could not be looked at (a file or folder not read, as Java or at all), so that a finding may
// be missing, whatever else was found.
constexpr int kExitFound = 1;
constexpr int kExitNotAllChecked = 2;
constexpr int CheckExitCode(bool found, bool notAllRead) {
    return notAllRead ? kExitNotAllChecked : found ? kExitFound : kExitDone;
}

// The number of cores, at least 1.
int DefaultJobs();

// A wrong command line: prints what is wrong, then where to read what is right, and gives the
// exit code for it.
int RefuseCommandLine(const std::string& refusal);

struct TBatchOptions {
    // The file type as given; the run's mask is taken from it.
    std::string type = "Java (*.java)";
    // The run itself: its root, mask, texts, mode, line ends and jobs.
    TRunSettings run{.author = "Vorlenko", .version = "0.1.0"};
    bool yes = false;
    bool list = false;
    // Print only what failed; or name each file changed.
    bool quiet = false;
    bool verbose = false;
    bool diff = false;
    // Change nothing; name the files a run would change (or, with diff, show how) and fail when
    // there is one.
    bool check = false;
    TColourWhen colour = TColourWhen::Auto;

    // The files and folders named on the command line, as given; "-" alone is standard input.
    std::vector<std::string> operands;
    // The patterns that leave walked files out, each over the path below its operand.
    std::vector<std::string> excludes;
    // Take the files that git ignores too.
    bool noIgnore = false;
    // Judge the files named as operands by the excludes, git's ignore rules and the mask too.
    bool forceExclude = false;
    // The name standard input goes by in messages and in the diff.
    std::string stdinFilepath = "-";
    // Whether --author was given; otherwise the run takes git's user name or the login name.
    bool authorGiven = false;
};
// Reads the arguments as raw bytes, and the settings file that applies to the operands (see
// BatchSettings.h), whose keys the command line overrides. Gives the options, or, when the
// program has to end at once (--help, --version, a wrong command line, a settings file refused
// or a mask that names no files), prints what is due and sets exitCode. The companion's defaults
// are the safe ones: precise mode, each file's own line ends, and a failing file set aside while
// the run goes on.
std::optional<TBatchOptions> ParseBatchOptions(int argc, const char* const* argv, int& exitCode);

} // namespace quillmark::batch
