#include "BatchRun.h"

#include "LoadUnit.h"
#include "MainUnit.h"
#include "TerminalProgress.h"
#include "platform/FileErrors.h"
#include "platform/SaveGuard.h"
#include "platform/qt/QtMainThreadDispatcher.h"
#include "vxUtils.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <string>

namespace quillmark::batch {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitRefused = 2;
constexpr int kExitInterrupted = 130;

void PrintLine(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
}

std::string Files(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " file" : " files");
}

// What careful mode left out, as the summary tells it.
std::string LeftOutText(const TLeftOutCounts& leftOut) {
    const std::uint64_t total = leftOut.Total();
    return std::to_string(total) + (total == 1 ? " comment" : " comments") + " left out (" +
           std::to_string(leftOut.insideCommentsOrStrings) + " inside comments or strings, " +
           std::to_string(leftOut.alreadyDocumented) + " already documented)";
}

// Careful mode keeps every file compilable, so it takes no author or version that would end
// the class comment early. Gives true to go on; otherwise sets the exit code.
bool AcceptedForCarefulMode(const TBatchOptions& options, int& exitCode) {
    if (!options.careful || (options.author.find("*/") == std::string::npos &&
                             options.version.find("*/") == std::string::npos)) {
        return true;
    }
    PrintLine(stderr, "quillmark-batch: --careful takes no author or version that holds \"*/\" "
                      "(it would end the class comment early)");
    exitCode = kExitRefused;
    return false;
}

// Asks on the terminal whether to go on. Gives true to go on; otherwise sets the exit code.
bool Confirmed(int& exitCode) {
    if (::isatty(STDIN_FILENO) == 0) {
        PrintLine(stderr, "quillmark-batch: standard input is not a terminal to ask whether all "
                          "files may be replaced; pass --yes to rewrite them without asking");
        exitCode = kExitRefused;
        return false;
    }
    std::fputs("All files will be replaced. Continue? [y/N] ", stderr);
    std::fflush(stderr);
    std::string answer;
    std::getline(std::cin, answer);
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    answer.erase(answer.begin(), std::find_if_not(answer.begin(), answer.end(), blank));
    answer.erase(std::find_if_not(answer.rbegin(), answer.rend(), blank).base(), answer.end());
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (answer == "y" || answer == "yes") {
        return true;
    }
    PrintLine(stderr, "Nothing done.");
    exitCode = kExitFailed;
    return false;
}

// The first Ctrl+C asks the worker to stop after the file in work; the second ends the program
// at once, once the save in work (if any) is complete, so that no file is torn and no temporary
// file is left behind. The handler runs on the main thread only (the worker blocks SIGINT), so
// the save it waits for can always finish.
std::atomic<TThread*> interruptTarget{nullptr};
std::atomic<int> interrupts{0};

extern "C" void OnInterrupt(int) {
    if (interrupts.fetch_add(1) > 0) {
        HoldSaves();
        ::_exit(kExitInterrupted);
    }
    if (TThread* worker = interruptTarget.load()) {
        worker->Terminate();
    }
    static const char kNote[] = "\nStopping after the file in work (Ctrl+C again to quit now)\n";
    [[maybe_unused]] const auto ignored = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
}

class TInterruptStopsWorker {
public:
    explicit TInterruptStopsWorker(TThread& worker) {
        interruptTarget.store(&worker);
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~TInterruptStopsWorker() {
        sigaction(SIGINT, &previous_, nullptr);
        interruptTarget.store(nullptr);
    }
    TInterruptStopsWorker(const TInterruptStopsWorker&) = delete;
    TInterruptStopsWorker& operator=(const TInterruptStopsWorker&) = delete;

private:
    struct sigaction previous_ {};
};

// Starts the worker with SIGINT blocked on its thread, so that the handler always runs on the
// main thread.
void StartWithoutInterrupts(TThread& worker) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
    worker.Start();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

class TScopedWaitForm {
public:
    explicit TScopedWaitForm(TProgressView& view) { SetWaitForm(&view); }
    ~TScopedWaitForm() { SetWaitForm(nullptr); }
    TScopedWaitForm(const TScopedWaitForm&) = delete;
    TScopedWaitForm& operator=(const TScopedWaitForm&) = delete;
};

int ListFiles(const TBatchOptions& options) {
    TStringList files;
    BuildFileList(options.root, ExtractMask(options.type), files);
    for (std::size_t i = 0; i < files.Count(); ++i) {
        const std::string_view name = files.Strings(i);
        std::fwrite(name.data(), 1, name.size(), stdout);
        std::fputc('\n', stdout);
    }
    return std::fflush(stdout) == 0 ? kExitDone : kExitFailed;
}

// Tells how the run ended and gives the exit code; a failure wins over a stop.
int Summarise(const TLoadThread& worker, const TTerminalProgress& progress,
              const TBatchOptions& options) {
    const bool quiet = options.quiet;
    const std::string leftOut =
        options.careful ? "; " + LeftOutText(worker.LeftOut()) : std::string();
    const std::size_t listed = worker.Files().Count();
    const auto reached = static_cast<std::size_t>(progress.LastIndex());
    if (const std::exception_ptr failure = worker.FatalException()) {
        const std::size_t rewritten = reached > 0 ? reached - 1 : 0;
        PrintLine(stderr, DescribeFailure(failure));
        PrintLine(stderr, Files(rewritten) + " rewritten before the failure; " +
                              Files(listed - rewritten) + " left untouched.");
        return kExitFailed;
    }
    if (listed == 0) {
        if (!quiet) {
            PrintLine(stderr, "No files to process.");
        }
        return kExitDone;
    }
    if (reached < listed) {
        if (!quiet) {
            PrintLine(stderr, "Stopped: " + std::to_string(reached) + " of " + Files(listed) +
                                  " rewritten" + leftOut + ".");
        }
        return kExitInterrupted;
    }
    if (!quiet) {
        PrintLine(stderr, Files(listed) + " rewritten" + leftOut);
    }
    return kExitDone;
}

} // namespace

int RunBatchJob(const TBatchOptions& options, int& argc, char** argv) {
    if (options.list) {
        return ListFiles(options);
    }
    int exitCode = kExitDone;
    if (!AcceptedForCarefulMode(options, exitCode) || (!options.yes && !Confirmed(exitCode))) {
        return exitCode;
    }
    QCoreApplication application(argc, argv);
    TQtMainThreadDispatcher dispatcher;
    TTerminalProgress progress(stderr, options.quiet);
    TScopedWaitForm waitForm(progress);

    auto worker = std::make_unique<TLoadThread>(options.root, ExtractMask(options.type),
                                                options.author, options.version);
    worker->SetCarefulMode(options.careful);
    progress.SetWorker(worker.get());
    worker->SetOnTerminate([](TThread&) { QCoreApplication::quit(); });
    TInterruptStopsWorker interrupt(*worker);
    StartWithoutInterrupts(*worker);
    QCoreApplication::exec();
    worker->WaitFor();
    progress.Finish();
    return Summarise(*worker, progress, options);
}

} // namespace quillmark::batch
