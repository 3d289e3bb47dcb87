// Running another program (a version control tool asked about the files of a run), and the
// name of the user the program runs for.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quillmark {

// What a program is run with.
struct TProgramCall {
    // The program (arguments[0], looked up on the search path) and its argument list: no shell
    // is involved, so no byte of them is ever read as shell syntax.
    std::vector<std::string> arguments;
    // What goes to its standard input, which is then closed.
    std::string input;
    // Changes to this program's environment for it, in order: "NAME=value" sets a variable,
    // "NAME" alone removes it.
    std::vector<std::string> environment;
};

// How a program run ended.
struct TProgramResult {
    // False when the program could not be started at all (not on the search path, no process
    // to be had); nothing else is set then.
    bool started = false;
    // Its exit status; -1 when a signal ended it or its status could not be had.
    int exitStatus = -1;
    // Everything it wrote to standard output, as bytes.
    std::string output;
    // True when it had not ended by the time it was given: it was ended then, with every
    // program it had started, and output holds what it wrote before.
    bool timedOut = false;
};

// A program started and not yet waited for.
class TRunningProgram {
public:
    virtual ~TRunningProgram() = default;
    // Waits until the program ends, or until deadline: then ends it, with every program it has
    // started, and gives timedOut. Called once.
    virtual TProgramResult Wait(std::chrono::steady_clock::time_point deadline) = 0;
};

// A program that has already ended with the result given: what a runner that starts nothing
// gives, and what a test's runner may give.
class TEndedProgram final : public TRunningProgram {
public:
    explicit TEndedProgram(TProgramResult result = {}) : FResult(std::move(result)) {}
    TProgramResult Wait(std::chrono::steady_clock::time_point) override { return FResult; }

private:
    TProgramResult FResult;
};

// Runs programs, behind one small interface so that a test can put a failing or scripted one
// in its place.
class TProgramRunner {
public:
    virtual ~TProgramRunner() = default;

    // Starts the program of call, which then runs beside this one until it is waited for; its
    // standard error is discarded. POSIX only: on Windows no program is ever started. A program
    // dropped without a wait is ended.
    virtual std::unique_ptr<TRunningProgram> Start(const TProgramCall& call);

    // Starts the program and waits for it, ending it once it has run for limit.
    TProgramResult Run(const TProgramCall& call, std::chrono::milliseconds limit);
};

// The runner in use: the real one unless a test has put another in its place.
TProgramRunner& ProgramRunner();

// Puts runner in place of the real one until the object is destroyed (tests only).
class TScopedProgramRunner {
public:
    explicit TScopedProgramRunner(TProgramRunner& runner);
    ~TScopedProgramRunner();
    TScopedProgramRunner(const TScopedProgramRunner&) = delete;
    TScopedProgramRunner& operator=(const TScopedProgramRunner&) = delete;

private:
    TProgramRunner* FPrevious;
};

// Ends at once every program the real runner has started that has not ended yet, with every
// program each has started: for this program about to end on a request to stop, so that none of
// them is left running. Any thread may call it.
void EndRunningPrograms();

// The login name of the user the program runs for; empty when the system knows none.
std::string LoginName();

} // namespace quillmark
