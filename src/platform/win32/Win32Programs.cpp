#include "platform/Programs.h"

#include <cstdlib>

namespace quillmark {

// The companion asks no other program on Windows: a run there behaves as one without them.
std::unique_ptr<TRunningProgram> TProgramRunner::Start(const TProgramCall&) {
    return std::make_unique<TEndedProgram>();
}

void EndRunningPrograms() {}

std::string LoginName() {
    const char* name = std::getenv("USERNAME");
    return name != nullptr ? std::string(name) : std::string();
}

} // namespace quillmark
