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

// The same, and sends signal to the program each time what it has printed on standard error
// holds trigger once more (the first time, the second time...), up to times signals.
TProcessResult RunProgramSignalling(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& trigger, int signal, int times = 1);

// The same on a pseudo-terminal: standard input, output and error are all the terminal, and
// input is typed into it. Everything printed comes back in out.
TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& input);

} // namespace quillmark::test
