#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace quillmark::test {

namespace {

std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

int WaitForExit(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads the descriptors until both are at their end, calling onRead after each read.
void Drain(int fds[2], std::string* into[2], const std::function<void()>& onRead) {
    pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (::poll(polls, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (polls[i].fd < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = ::read(polls[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
                onRead();
            } else if (got == 0 || errno != EINTR) {
                polls[i].fd = -1;
                --open;
            }
        }
    }
}

// Writes data to a pipe whose reader may already have ended (a program that refuses without
// reading its input): the write then fails, and the SIGPIPE it raises is taken here instead of
// ending the test. The signal is blocked only on this thread and only after the fork, so the
// program keeps the default.
void WriteToReaderThatMayHaveEnded(int fd, const std::string& data) {
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    if (::write(fd, data.data(), data.size()) < 0 && errno == EPIPE) {
        const timespec now{};
        while (::sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Runs program with input on a pipe; onRead sees the child and the output so far after each
// read.
TProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input,
                   const std::function<void(pid_t, const TProcessResult&)>& onRead) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
        throw std::runtime_error("pipe failed");
    }
    auto argv = ArgumentVector(program, arguments);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Small inputs only: they fit in the pipe, so writing before reading cannot block.
    WriteToReaderThatMayHaveEnded(in[1], input);
    ::close(in[1]);
    TProcessResult result;
    int fds[2] = {out[0], err[0]};
    std::string* into[2] = {&result.out, &result.err};
    Drain(fds, into, [&] { onRead(child, result); });
    ::close(out[0]);
    ::close(err[0]);
    result.exitCode = WaitForExit(child);
    return result;
}

} // namespace

TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& input) {
    return Run(program, arguments, input, [](pid_t, const TProcessResult&) {});
}

TProcessResult RunProgramUnprivileged(const std::string& program,
                                      const std::vector<std::string>& arguments) {
    if (::geteuid() != 0) {
        return RunProgram(program, arguments);
    }
    std::vector<std::string> asNobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                         program};
    asNobody.insert(asNobody.end(), arguments.begin(), arguments.end());
    return RunProgram("/usr/bin/setpriv", asNobody);
}

TProcessResult RunProgramSignalling(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& triggers, int signal) {
    std::size_t sent = 0;
    std::size_t from = 0;
    return Run(program, arguments, "", [&](pid_t child, const TProcessResult& so) {
        if (sent == triggers.size()) {
            return;
        }
        if (const auto at = so.err.find(triggers[sent], from); at != std::string::npos) {
            ::kill(child, signal);
            from = at + triggers[sent].size();
            ++sent;
        }
    });
}

TProcessResult RunProgramActing(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& trigger, const std::function<void()>& act) {
    bool acted = false;
    return Run(program, arguments, "", [&](pid_t, const TProcessResult& so) {
        if (!acted && so.err.find(trigger) != std::string::npos) {
            acted = true;
            act();
        }
    });
}

TProcessResult RunProgramStalled(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::vector<int>& closed, int held,
                                 const std::function<void(int pid)>& inspect) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    ::fcntl(pipeFds[0], F_SETPIPE_SZ, 4096); // the smallest pipe: quickly full
    auto argv = ArgumentVector(program, arguments);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], held);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        for (const int fd : closed) {
            ::close(fd);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The pipe is full once it has less room left than the longest line the program writes at
    // once, or once what it holds has stayed the same for half a second (a longer write waits
    // for all of its room); the program then waits, unless it has ended first.
    const int size = ::fcntl(pipeFds[0], F_GETPIPE_SZ);
    int unchanged = 0;
    for (int queued = 0, before = 0; queued < size - 512 && unchanged < 50; before = queued) {
        ::usleep(10000);
        siginfo_t state{};
        if (::ioctl(pipeFds[0], FIONREAD, &queued) != 0 ||
            ::waitid(P_PID, static_cast<id_t>(child), &state, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            state.si_pid != 0) {
            break;
        }
        unchanged = queued > 0 && queued == before ? unchanged + 1 : 0;
    }
    inspect(child);
    TProcessResult result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            result.out.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    result.exitCode = WaitForExit(child);
    return result;
}

TProcessResult RunProgramOnTerminal(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const std::string& input) {
    auto argv = ArgumentVector(program, arguments);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        throw std::runtime_error("forkpty failed");
    }
    if (child == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // No echo: the typed answer would otherwise come back at any point of the program's output,
    // even inside one of its lines.
    termios settings{};
    if (::tcgetattr(terminal, &settings) == 0) {
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(terminal, TCSANOW, &settings);
    }
    [[maybe_unused]] ssize_t written = ::write(terminal, input.data(), input.size());
    TProcessResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got > 0) {
            result.out.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break; // EIO once the program has closed the terminal
        }
    }
    ::close(terminal);
    result.exitCode = WaitForExit(child);
    return result;
}

bool ProcessGone(int pid) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.find(") Z ") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace quillmark::test
