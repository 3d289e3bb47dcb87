// Runs a program to its end, with given standard input, and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace quillmark::test {

struct TProcessResult {
    int exitCode = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Standard input is a pipe holding input (so it is never a terminal).
TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input = "");

// The same on a pseudo-terminal: standard input, output and error are all the terminal, and
// input is typed into it. Everything printed comes back in out.
TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& input);

} // namespace quillmark::test
