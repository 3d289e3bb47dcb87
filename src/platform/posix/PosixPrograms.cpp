#include "platform/Programs.h"

#include "platform/posix/PosixCalls.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace quillmark {

namespace {

// A pipe whose ends are closed however the run leaves; both ends are closed on exec, so the
// child keeps only the copies its file actions make.
class TPipe {
public:
    TPipe() {
        if (::pipe2(FEnds.data(), O_CLOEXEC) != 0) {
            FEnds = {-1, -1};
        }
    }
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    bool Valid() const { return FEnds[0] >= 0; }
    int Read() const { return FEnds[0]; }
    int Write() const { return FEnds[1]; }
    void CloseRead() { CloseEnd(FEnds[0]); }
    void CloseWrite() { CloseEnd(FEnds[1]); }

private:
    static void CloseEnd(int& fd) {
        if (fd >= 0) {
            PosixCalls().Close(fd);
            fd = -1;
        }
    }
    std::array<int, 2> FEnds{-1, -1};
};

// Writes all of input to fd, then closes it. A program that ends without reading all of it
// makes the write fail with EPIPE: SIGPIPE is blocked on this thread, and a signal it raises
// here is discarded with the thread.
void Feed(TPipe& pipe, std::string_view input) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    while (!input.empty()) {
        const ssize_t written = PosixCalls().Write(pipe.Write(), input.data(), input.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        input.remove_prefix(static_cast<std::size_t>(written));
    }
    pipe.CloseWrite();
}

// The file actions of the child: standard input and output from the pipes, standard error to
// the null device.
class TFileActions {
public:
    TFileActions(const TPipe& in, const TPipe& out) {
        posix_spawn_file_actions_init(&FActions);
        FReady = posix_spawn_file_actions_adddup2(&FActions, in.Read(), STDIN_FILENO) == 0 &&
                 posix_spawn_file_actions_adddup2(&FActions, out.Write(), STDOUT_FILENO) == 0 &&
                 posix_spawn_file_actions_addopen(&FActions, STDERR_FILENO, "/dev/null", O_WRONLY,
                                                  0) == 0;
    }
    ~TFileActions() { posix_spawn_file_actions_destroy(&FActions); }
    TFileActions(const TFileActions&) = delete;
    TFileActions& operator=(const TFileActions&) = delete;

    bool Ready() const { return FReady; }
    const posix_spawn_file_actions_t* Get() const { return &FActions; }

private:
    posix_spawn_file_actions_t FActions{};
    bool FReady = false;
};

// The attributes of the child: a process group of its own, so that it can be ended with every
// program it starts; no signal blocked (this program blocks the stop signals on every thread to
// take them on one of its own), and the signals this program ignores (a closed pipe, a file too
// large) back at their default actions. A stop request reaches the child through
// EndRunningPrograms, since the terminal's signals go to this program's group only.
class TSpawnAttributes {
public:
    TSpawnAttributes() {
        posix_spawnattr_init(&FAttributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t reset;
        sigemptyset(&reset);
        for (const int signal : {SIGPIPE, SIGXFSZ}) {
            sigaddset(&reset, signal);
        }
        FReady =
            posix_spawnattr_setsigmask(&FAttributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&FAttributes, &reset) == 0 &&
            posix_spawnattr_setpgroup(&FAttributes, 0) == 0 &&
            posix_spawnattr_setflags(&FAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                       POSIX_SPAWN_SETPGROUP) == 0;
    }
    ~TSpawnAttributes() { posix_spawnattr_destroy(&FAttributes); }
    TSpawnAttributes(const TSpawnAttributes&) = delete;
    TSpawnAttributes& operator=(const TSpawnAttributes&) = delete;

    bool Ready() const { return FReady; }
    const posix_spawnattr_t* Get() const { return &FAttributes; }

private:
    posix_spawnattr_t FAttributes{};
    bool FReady = false;
};

// This program's environment with the changes of a call applied: "NAME=value" sets NAME,
// "NAME" alone removes it.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('=')) + '=';
        std::erase_if(variables, [&](const std::string& v) { return v.starts_with(name); });
        if (change.find('=') != std::string::npos) {
            variables.push_back(change);
        }
    }
    return variables;
}

std::vector<char*> NullEnded(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& s : strings) {
        pointers.push_back(const_cast<char*>(s.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// The process groups of the programs started and not yet reaped: a group stays listed until
// its leader has been reaped, so that its number cannot have passed to another group yet.
std::mutex groupsLock;
std::vector<pid_t> runningGroups;

void EndGroup(pid_t group) {
    const std::lock_guard<std::mutex> hold(groupsLock);
    if (std::find(runningGroups.begin(), runningGroups.end(), group) != runningGroups.end()) {
        ::kill(-group, SIGKILL);
    }
}

// How long a program ended at its deadline has to go before it is given up on (one stuck in
// the kernel cannot end at once).
constexpr auto kEndGrace = std::chrono::seconds(2);

// A started program: its pipes and what it has written, collected by a thread of its own.
struct TStartedRun {
    TPipe in;
    TPipe out;
    std::string input;
    pid_t child = -1;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    TProgramResult result;
};

// Feeds the program its input and collects its output until it has closed it, then waits for
// it to end: first without reaping, so that its group is taken off the list while its number
// still names it.
void Collect(const std::shared_ptr<TStartedRun>& run) {
    std::thread feeder(Feed, std::ref(run->in), std::string_view(run->input));
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = PosixCalls().Read(run->out.Read(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const std::lock_guard<std::mutex> hold(run->lock);
        run->result.output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    feeder.join();
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(run->child), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    {
        const std::lock_guard<std::mutex> hold(groupsLock);
        std::erase(runningGroups, run->child);
    }
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(run->child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    const std::lock_guard<std::mutex> hold(run->lock);
    // Where SIGCHLD is ignored (a disposition inherited from whoever started this program) the
    // system reaps the child itself and its status is lost: never take that for a success.
    run->result.exitStatus = waited == run->child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run->done = true;
    run->ended.notify_all();
}

class TPosixProgram final : public TRunningProgram {
public:
    explicit TPosixProgram(std::shared_ptr<TStartedRun> run)
        : FRun(std::move(run)), FCollector(Collect, FRun) {}

    ~TPosixProgram() override {
        if (FCollector.joinable()) {
            std::unique_lock<std::mutex> hold(FRun->lock);
            EndAndAwait(hold, std::chrono::steady_clock::now());
            hold.unlock();
            Release();
        }
    }
    TPosixProgram(const TPosixProgram&) = delete;
    TPosixProgram& operator=(const TPosixProgram&) = delete;

    TProgramResult Wait(std::chrono::steady_clock::time_point deadline) override {
        std::unique_lock<std::mutex> hold(FRun->lock);
        const bool timedOut = !EndAndAwait(hold, deadline);
        TProgramResult result = FRun->result;
        result.started = true;
        result.timedOut = timedOut;
        if (timedOut) {
            result.exitStatus = -1;
        }
        hold.unlock();
        Release();
        return result;
    }

private:
    // Waits until the program has ended or deadline has come; then ends it and waits a little
    // more. Gives true when it ended by itself.
    bool EndAndAwait(std::unique_lock<std::mutex>& hold,
                     std::chrono::steady_clock::time_point deadline) {
        const auto done = [this] { return FRun->done; };
        if (FRun->ended.wait_until(hold, deadline, done)) {
            return true;
        }
        hold.unlock();
        EndGroup(FRun->child);
        hold.lock();
        FRun->ended.wait_for(hold, kEndGrace, done);
        return false;
    }

    // The collector is joined once it is done; one still waiting on a program that would not
    // end is left to finish on its own, with the state it shares.
    void Release() {
        bool done = false;
        {
            const std::lock_guard<std::mutex> hold(FRun->lock);
            done = FRun->done;
        }
        if (done) {
            FCollector.join();
        } else {
            FCollector.detach();
        }
    }

    std::shared_ptr<TStartedRun> FRun;
    std::thread FCollector;
};

} // namespace

std::unique_ptr<TRunningProgram> TProgramRunner::Start(const TProgramCall& call) {
    if (call.arguments.empty()) {
        return std::make_unique<TEndedProgram>();
    }
    auto run = std::make_shared<TStartedRun>();
    if (!run->in.Valid() || !run->out.Valid()) {
        return std::make_unique<TEndedProgram>();
    }
    const std::vector<char*> argv = NullEnded(call.arguments);
    const std::vector<std::string> environment = ChangedEnvironment(call.environment);
    const std::vector<char*> envp = NullEnded(environment);
    {
        const TFileActions actions(run->in, run->out);
        const TSpawnAttributes attributes;
        // Listed before it can run, so that no request to stop passes it by.
        const std::lock_guard<std::mutex> hold(groupsLock);
        if (!actions.Ready() || !attributes.Ready() ||
            posix_spawnp(&run->child, argv[0], actions.Get(), attributes.Get(), argv.data(),
                         envp.data()) != 0) {
            return std::make_unique<TEndedProgram>();
        }
        runningGroups.push_back(run->child);
    }
    run->in.CloseRead();
    run->out.CloseWrite();
    run->input = call.input;
    return std::make_unique<TPosixProgram>(std::move(run));
}

void EndRunningPrograms() {
    const std::lock_guard<std::mutex> hold(groupsLock);
    for (const pid_t group : runningGroups) {
        ::kill(-group, SIGKILL);
    }
}

std::string LoginName() {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    return {};
}

} // namespace quillmark
