// Runs of the companion that its tests share: in a folder of their own, with variables of their
// own, and whether git can be run at all.
#pragma once

#include "support/Process.h"

#include <string>
#include <vector>

namespace quillmark::test {

// Runs program in folder cwd, with the environment's variables set as given ("NAME=value"),
// through env(1): no shell.
inline TProcessResult RunProgramIn(const std::string& program, const std::string& cwd,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment = {},
                                   const std::string& input = "") {
    std::vector<std::string> command = {"-C", cwd};
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram("/usr/bin/env", command, input);
}

// Whether git is on the search path and runs.
inline bool GitRuns() {
    return RunProgram("/usr/bin/env", {"git", "--version"}).exitCode == 0;
}

} // namespace quillmark::test
