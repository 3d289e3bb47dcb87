#include "platform/Programs.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>

#include <chrono>
#include <string>
#include <thread>

namespace quillmark {
namespace {

using namespace std::chrono_literals;

TProgramResult RunFor(const std::vector<std::string>& arguments, const std::string& input = {},
                      const std::vector<std::string>& environment = {}) {
    return ProgramRunner().Run({arguments, input, environment}, 60s);
}

// Standard input and output are pipes served at once: a program that writes while it reads
// does not stall on a large input.
TEST(ProgramRunner, FeedsInputAndCollectsOutputBytes) {
    std::string input;
    for (int i = 0; i < 300000; ++i) {
        input += static_cast<char>(i % 256);
    }
    const TProgramResult copied = RunFor({"cat"}, input);
    ASSERT_TRUE(copied.started);
    EXPECT_EQ(copied.exitStatus, 0);
    EXPECT_EQ(copied.output, input);
}

TEST(ProgramRunner, ExitStatusArgumentsAndFailureToStart) {
    // Each argument reaches the program as it is: no shell reads it.
    const TProgramResult echoed =
        RunFor({"sh", "-c", "printf '%s|' \"$@\"; exit 3", "sh", "a b", "$(x)", ";", "'"}, {});
    ASSERT_TRUE(echoed.started);
    EXPECT_EQ(echoed.exitStatus, 3);
    EXPECT_EQ(echoed.output, "a b|$(x)|;|'|");
    // What it writes on standard error is not taken.
    EXPECT_EQ(RunFor({"sh", "-c", "echo oops >&2"}, {}).output, "");
    EXPECT_FALSE(RunFor({"no-such-program-for-quillmark"}, {}).started);
    EXPECT_FALSE(RunFor({}, {}).started);
    // Its environment is this one's with the changes given.
    ::setenv("QUILLMARK_KEPT", "k", 1);
    ::setenv("QUILLMARK_GONE", "g", 1);
    EXPECT_EQ(
        RunFor({"sh", "-c", "echo \"$QUILLMARK_KEPT,${QUILLMARK_GONE-unset},$QUILLMARK_NEW\""}, {},
               {"QUILLMARK_GONE", "QUILLMARK_NEW=a=b"})
            .output,
        "k,unset,a=b\n");
    ::unsetenv("QUILLMARK_KEPT");
    ::unsetenv("QUILLMARK_GONE");
}

// A program that has not ended by its deadline is ended with every program it started (its
// process group), and what it wrote before is kept.
TEST(ProgramRunner, AProgramPastItsTimeIsEndedWithItsGroup) {
    const auto start = std::chrono::steady_clock::now();
    const TProgramResult result =
        ProgramRunner().Run({{"sh", "-c", "sleep 600 & echo $!; wait"}, {}, {}}, 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitStatus, -1);
    ASSERT_FALSE(result.output.empty());
    EXPECT_TRUE(test::ProcessGone(std::stoi(result.output)));
    const TProgramResult quick = RunFor({"true"});
    EXPECT_FALSE(quick.timedOut);
    EXPECT_EQ(quick.exitStatus, 0);
}

// A request to stop ends every program still running, whoever waits for it.
TEST(ProgramRunner, EndRunningProgramsEndsThemAll) {
    const std::unique_ptr<TRunningProgram> program =
        ProgramRunner().Start({{"sh", "-c", "sleep 600 & echo $!; wait"}, {}, {}});
    std::this_thread::sleep_for(200ms);
    EndRunningPrograms();
    const TProgramResult result = program->Wait(std::chrono::steady_clock::now() + 60s);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, -1);
    ASSERT_FALSE(result.output.empty());
    EXPECT_TRUE(test::ProcessGone(std::stoi(result.output)));
}

// A program that ends without reading its input does not end this one (no SIGPIPE).
TEST(ProgramRunner, AProgramThatReadsNothingEndsTheRunCleanly) {
    const TProgramResult result = RunFor({"true"}, std::string(1 << 22, 'x'));
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, 0);
    // A signal that ends the program gives no exit status.
    EXPECT_EQ(RunFor({"sh", "-c", "kill -TERM $$"}, {}).exitStatus, -1);
}

// The program takes no blocked or ignored signal from this one: a stop routing blocks the stop
// signals on every thread, and the tools ignore SIGPIPE and SIGXFSZ, yet the program must still
// end on Ctrl+C or a closed pipe.
TEST(ProgramRunner, TheProgramStartsWithDefaultSignals) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previousPipe {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe), 0);
    for (const char* signal : {"INT", "TERM", "PIPE"}) {
        SCOPED_TRACE(signal);
        const TProgramResult result =
            RunFor({"sh", "-c", std::string("kill -") + signal + " $$; exit 0"}, {});
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.exitStatus, -1);
    }
    sigaction(SIGPIPE, &previousPipe, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

// A parent that ignores SIGCHLD leaves that to this program, and the system then reaps the
// child itself: a program that failed must not be taken for one that succeeded.
TEST(ProgramRunner, ALostExitStatusIsNoSuccess) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &previous), 0);
    const TProgramResult result = RunFor({"sh", "-c", "echo out; exit 3"}, {});
    sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitStatus, -1);
    EXPECT_EQ(result.output, "out\n");
}

TEST(LoginName, NamesTheUser) {
    EXPECT_FALSE(LoginName().empty());
}

} // namespace
} // namespace quillmark
