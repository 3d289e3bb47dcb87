#include "platform/Programs.h"

namespace quillmark {

namespace {

TProgramRunner realRunner;
TProgramRunner* runnerInUse = &realRunner;

} // namespace

TProgramResult TProgramRunner::Run(const TProgramCall& call, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    return Start(call)->Wait(deadline);
}

TProgramRunner& ProgramRunner() {
    return *runnerInUse;
}

TScopedProgramRunner::TScopedProgramRunner(TProgramRunner& runner) : FPrevious(runnerInUse) {
    runnerInUse = &runner;
}

TScopedProgramRunner::~TScopedProgramRunner() {
    runnerInUse = FPrevious;
}

} // namespace quillmark
