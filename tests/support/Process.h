// Runs a program to its end, with given standard input, and collects what it printed.
#pragma once

#include <functional>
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

#ifndef _WIN32
// Whether the process is gone, or only waits to be reaped, within a few seconds.
bool ProcessGone(int pid);

// The same as an unprivileged user (nobody) when this runs as root, so that a file's mode is
// not passed over: a file of mode 0 cannot be read.
TProcessResult RunProgramUnprivileged(const std::string& program,
                                      const std::vector<std::string>& arguments);

// The same, and sends signal to the program once for each of triggers, as soon as what it has
// printed on standard error holds that trigger after where the one before it was found.
TProcessResult RunProgramSignalling(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& triggers, int signal);

// The same, and calls act once, as soon as what the program has printed on standard error holds
// trigger.
TProcessResult RunProgramActing(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& trigger, const std::function<void()>& act);

// Runs program with the standard descriptors in closed closed and standard output or error
// (held) a pipe that is not read until the program has filled it and waits to write more;
// inspect then sees the waiting program's process id. The output comes back in out.
TProcessResult RunProgramStalled(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<int>& closed, int held,
                                 const std::function<void(int pid)>& inspect);

// The same on a pseudo-terminal: standard input, output and error are all the terminal, and
// input is typed into it. Everything printed comes back in out.
TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& input);
#endif

} // namespace quillmark::test
