// The program itself: what it prints before opening a window, and a whole life on the
// offscreen platform, from start-up to the end that SIGTERM asks for.
#include "support/Process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quillmark {
namespace {

using test::RunProgram;

const std::string kProgram = QUILLMARK_PROGRAM;

// Takes a variable out of the environment for one test.
class TUnsetVariable {
public:
    explicit TUnsetVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
        }
        ::unsetenv(name);
    }
    ~TUnsetVariable() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        }
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(Program, PrintsItsVersion) {
    const auto result = RunProgram(kProgram, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Quillmark 1.0.0.0\n");
}

TEST(Program, WithoutADisplayPointsToTheTerminalCompanion) {
    const TUnsetVariable display("DISPLAY");
    const TUnsetVariable wayland("WAYLAND_DISPLAY");
    const TUnsetVariable platform("QT_QPA_PLATFORM");
    const auto result = RunProgram(kProgram, {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("quillmark-batch"), std::string::npos) << result.err;
}

// The signal is sent at once but held back until the program has set up its handler (the
// child starts with SIGTERM blocked, and the program lets it through once it can take it).
TEST(Program, StartsItsWindowAndEndsOnSigterm) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t previous;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &previous), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(kProgram.c_str(), kProgram.c_str(), "-platform", "offscreen",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace quillmark
