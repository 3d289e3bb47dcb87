// The program itself: what it prints before opening a window, and a whole life on the
// offscreen platform, from start-up to the end that a quit signal asks for.
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// Starts the window program on the offscreen platform with the standard descriptors in closed
// left closed. The quit signals start blocked: the program lets them through once it can take them,
// so a signal sent at once is held back until then.
pid_t StartWindow(const std::vector<int>& closed = {}) {
    sigset_t quit;
    sigemptyset(&quit);
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        sigaddset(&quit, signal);
    }
    sigset_t previous;
    if (::pthread_sigmask(SIG_BLOCK, &quit, &previous) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        for (const int fd : closed) {
            ::close(fd);
        }
        ::execl(kProgram.c_str(), kProgram.c_str(), "-platform", "offscreen",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return child;
}

// "exit N" or "signal N", as the child ended; "still running" (and the child is killed) when
// it has not ended after a generous while.
std::string WaitForEnd(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return "still running";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                             : "signal " + std::to_string(WTERMSIG(status));
}

// Whether the child has let the quit signals in, which it does once its application object
// and its window side stand.
bool TakesQuitSignals(pid_t child) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigBlk:")) {
            return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGTERM - 1))) == 0;
        }
    }
    return false;
}

// Where the child's descriptor fd leads, with its access mode; empty while it is closed.
std::string OpenedAs(pid_t child, int fd) {
    const std::string entry = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t length = ::readlink(entry.c_str(), target, sizeof target);
    if (length < 0) {
        return "";
    }
    std::ifstream info("/proc/" + std::to_string(child) + "/fdinfo/" + std::to_string(fd));
    std::string key;
    std::string flags;
    while (info >> key >> flags && key != "flags:") {
    }
    const bool readOnly = (std::stoi(flags, nullptr, 8) & O_ACCMODE) == O_RDONLY;
    return std::string(target, static_cast<std::size_t>(length)) +
           (readOnly ? " read-only" : " writable");
}

TEST(Program, PrintsItsVersion) {
    const auto result = RunProgram(kProgram, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "Quillmark 1.0.0.0\n");
}

// What an option prints must arrive: into a closed or a full output, the program says so.
TEST(Program, PrintingIntoAClosedOrFullOutputFails) {
    for (const char* redirection : {">&-", ">/dev/full"}) {
        for (const char* option : {"--version", "--help"}) {
            SCOPED_TRACE(std::string(option) + " " + redirection);
            const auto result =
                RunProgram("/bin/sh", {"-c", std::string("exec \"$0\" \"$1\" ") + redirection,
                                       kProgram, option});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_NE(result.err.find("quillmark: cannot write to standard output"),
                      std::string::npos)
                << result.err;
        }
    }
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

// A wrong option of the window's own is told before the missing display, as the companion tells
// it, with the exit status of a wrong command line.
TEST(Program, WithoutADisplayAWrongOptionIsToldFirst) {
    const TUnsetVariable display("DISPLAY");
    const TUnsetVariable wayland("WAYLAND_DISPLAY");
    const TUnsetVariable platform("QT_QPA_PLATFORM");
    const auto result = RunProgram(kProgram, {"--mode", "fast", "/srv/src"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "quillmark: --mode: fast not in {precise,careful,classic}\n"
                          "Try 'quillmark --help'.\n");
    EXPECT_EQ(RunProgram(kProgram, {"--mode", "classic", "--line-ends", "crlf"}).exitCode, 1);
    // So too where the display named cannot be opened.
    const auto unopened = RunProgram("/usr/bin/env", {"DISPLAY=:65001", kProgram, "--level"});
    EXPECT_EQ(unopened.exitCode, 2);
    // After the toolkit's own words about the display.
    EXPECT_TRUE(unopened.err.ends_with("\nquillmark: --level needs a value: --level LEVEL\n"
                                       "Try 'quillmark --help'.\n"))
        << unopened.err;
}

// A display or platform the toolkit cannot open ends the program with a message, never with an
// abort and a core dump.
TEST(Program, ADisplayThatCannotBeOpenedPointsToTheTerminalCompanion) {
    const struct {
        const char* name;
        std::vector<std::string> setting; // VAR=VALUE, as env takes them
        std::vector<std::string> options;
    } cases[] = {
        {"-platform=offscreen, no display", {}, {"-platform=offscreen"}},
        {"-platform with no name, no display", {}, {"-platform"}},
        {"a DISPLAY naming no server", {"DISPLAY=:65001"}, {}},
        {"a WAYLAND_DISPLAY naming no compositor", {"WAYLAND_DISPLAY=quillmark-none"}, {}},
        {"QT_QPA_PLATFORM=bogus", {"QT_QPA_PLATFORM=bogus"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"-u", "DISPLAY",        "-u", "WAYLAND_DISPLAY",
                                           "-u", "QT_QPA_PLATFORM"};
        arguments.insert(arguments.end(), c.setting.begin(), c.setting.end());
        arguments.push_back(kProgram);
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto result = RunProgram("/usr/bin/env", arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("quillmark: no display could be opened for the window.\n"
                                  "quillmark-batch does the same work in a terminal"),
                  std::string::npos)
            << result.err;
    }
}

TEST(Program, StartsItsWindowAndEndsOnEachQuitSignal) {
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(signal));
        const pid_t child = StartWindow();
        ASSERT_GT(child, 0);
        ASSERT_EQ(::kill(child, signal), 0);
        EXPECT_EQ(WaitForEnd(child), "exit 0");
    }
}

// Started with its standard descriptors closed, the program holds the null device on each,
// read-only, so that none of the files it opens takes them; looked at once its window side
// stands.
TEST(Program, StartedWithClosedStandardDescriptorsHoldsTheNullDeviceOnThem) {
    const pid_t child = StartWindow({0, 1, 2});
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!TakesQuitSignals(child) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> opened;
    for (int fd = 0; fd < 3; ++fd) {
        opened.push_back(OpenedAs(child, fd));
    }
    ::kill(child, SIGTERM);
    EXPECT_EQ(WaitForEnd(child), "exit 0");
    const std::string null = "/dev/null read-only";
    EXPECT_EQ(opened, std::vector<std::string>({null, null, null}));
}

} // namespace
} // namespace quillmark
