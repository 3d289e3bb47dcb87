#include "tools/BatchRun.h"

#include "core/run/LoadThread.h"
#include "core/run/ProgressView.h"
#include "core/run/RunSummary.h"
#include "core/run/TreeRun.h"
#include "core/run/vxUtils.h"
#include "platform/CallChannel.h"
#include "platform/FileErrors.h"
#include "platform/Programs.h"
#include "platform/SaveGuard.h"
#include "tools/BatchPaths.h"
#include "tools/Console.h"
#include "tools/DiffColour.h"
#include "tools/StandardOutput.h"
#include "tools/TerminalProgress.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace quillmark::batch {

namespace {

// One write for the whole line, so that nothing written beside it (a terminal's echo, another
// program on the same output) lands inside it.
void PrintLine(std::FILE* out, std::string text) {
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), out);
}

// The name of the file a failure concerns; empty when it concerns none.
std::string FailedFileName(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EFileError& error) {
        return error.FileName();
    } catch (...) {
        return {};
    }
}

// A file that failed, named with the system's reason where there is one: "quillmark-batch:
// src/A.java: Permission denied", and what the failure left behind. A damaged file is told as
// such, with its reason after.
std::string FileFailureText(std::string_view fileName, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EFDamagedError&) {
    } catch (const EFileError& error) {
        if (error.SystemError() != 0 && !fileName.empty()) {
            return "quillmark-batch: " + std::string(fileName) + ": " +
                   SystemErrorText(error.SystemError()) + error.Note();
        }
    } catch (...) {
    }
    return "quillmark-batch: " + DescribeFailureWithReason(failure);
}

// A file precise mode could not read as Java, and the line where reading stopped.
std::string UnreadableText(std::string_view fileName, std::size_t line) {
    return "quillmark-batch: Cannot read " + std::string(fileName) + " as Java: line " +
           std::to_string(line);
}

// Careful and precise mode keep every file compilable, so they take no author or version that
// would end the class comment early. Gives true to go on; otherwise sets the exit code.
bool AcceptedForMode(const TSettingsCheck& check, TCommentMode mode, int& exitCode) {
    if (check.textsFitMode) {
        return true;
    }
    // Named as the pass, not as an option: precise mode is also the one no option chose.
    const char* pass = mode == TCommentMode::Precise ? "precise" : "careful";
    exitCode = RefuseCommandLine(std::string(pass) +
                                 " mode takes no author or version that holds \"*/\" (it would "
                                 "end the class comment early)");
    return false;
}

// Ends the program at once with exitCode, and every program it has started that is still
// running.
[[noreturn]] void ExitNow(int exitCode) {
    EndRunningPrograms();
    std::fflush(stderr);
    std::_Exit(exitCode);
}

// Asks on the terminal whether to go on. Gives true to go on; otherwise sets the exit code.
bool Confirmed(int& exitCode) {
    if (!StandardInputIsTerminal()) {
        PrintLine(stderr, "quillmark-batch: standard input is not a terminal to ask whether all "
                          "files may be replaced; pass --yes to rewrite them without asking");
        exitCode = kExitRefused;
        return false;
    }
    std::fputs("All files will be replaced. Continue? [y/N] ", stderr);
    std::fflush(stderr);
    std::string answer;
    std::getline(std::cin, answer);
    if (std::cin.eof()) {
        // No line end was typed to close the question's line.
        std::fputs("\n", stderr);
    }
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    answer.erase(answer.begin(), std::find_if_not(answer.begin(), answer.end(), blank));
    answer.erase(std::find_if_not(answer.rbegin(), answer.rend(), blank).base(), answer.end());
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (answer == "y" || answer == "yes") {
        return true;
    }
    PrintLine(stderr, "quillmark-batch: Nothing done.");
    exitCode = kExitFailed;
    return false;
}

// The first Ctrl+C asks the worker to stop after the files in work. The second one, and any
// request to end the program, ends it at once: no further file is begun, the saves in work (one
// per job at most) complete first, so that no file is torn and no temporary file is left, and
// the summary counts the saves that completed. Runs on the thread the requests arrive on; whichever
// of that thread and the main thread (at the end of the run) comes first tells how the run ended.
class TBatchStop : public TStopRequests {
public:
    TBatchStop(TLoadThread& worker, TTerminalProgress& progress, bool quiet)
        : FWorker(worker), FProgress(progress), FQuiet(quiet), FSavesAtStart(CompletedSaves()) {}

    void Interrupt() override {
        if (FInterrupts.fetch_add(1) > 0) {
            Quit(kExitInterrupted);
            return;
        }
        FWorker.Terminate();
        FProgress.Print(
            "\nquillmark-batch: Stopping after the file in work (Ctrl+C again to quit now)\n");
    }

    void Quit(int exitCode) override {
        FWorker.Terminate();
        if (!ClaimTheEnd()) {
            return; // the run has ended on its own and the main thread tells how
        }
        HoldSaves();
        // The files set aside so far are told only at a run's end: name them here, as that end
        // never comes.
        const std::vector<TLoadThread::TFailedFile> failures = FWorker.Failures();
        std::string text;
        for (const auto& file : failures) {
            text += FileFailureText(file.name, file.failure) + "\n";
        }
        if (!FQuiet) {
            text += StopText() + FailedText(FWorker.Damaged(), failures.size()) + ".\n";
        }
        if (!text.empty()) {
            FProgress.PrintLast(text);
        }
        ExitNow(exitCode);
    }

    // Main thread, once the worker has ended: true when the end is the main thread's to tell;
    // otherwise a request to quit has it and is about to end the program.
    bool ClaimTheEnd() { return !FEnded.exchange(true); }

private:
    // Counts as the summary of a whole run does: the files done without a save of their own
    // (passed over as a second name, or already as they would be written) with the saves that
    // completed, once no save is in work any more.
    std::string StopText() const {
        if (!FWorker.Listed()) {
            return "Stopped while listing files";
        }
        return StoppedText(FWorker.DoneWithoutSave() + (CompletedSaves() - FSavesAtStart),
                           FWorker.Files().Count());
    }

    TLoadThread& FWorker;
    TTerminalProgress& FProgress;
    const bool FQuiet;
    const std::uint64_t FSavesAtStart;
    std::atomic<int> FInterrupts{0};
    std::atomic<bool> FEnded{false};
};

// While the operands are listed and the author is looked up nothing has been written yet, so
// any request to stop ends the program at once (and the git it is asking), saying so when it
// was listing files, unless the run is to be quiet.
class TListingStop : public TStopRequests {
public:
    explicit TListingStop(bool quiet) : FQuiet(quiet) {}

    void Interrupt() override { Quit(kExitInterrupted); }

    void Quit(int exitCode) override {
        if (!FQuiet && FListing.load()) {
            PrintLine(stderr, "Stopped while listing files.");
        }
        ExitNow(exitCode);
    }

    void ListingDone() { FListing = false; }

private:
    const bool FQuiet;
    std::atomic<bool> FListing{true};
};

// The run's files listed (unless it reads standard input) and its author set, with a request to
// stop meanwhile ending the program. Gives false, with the exit code set, when the run goes no
// further.
bool PrepareRun(const TBatchOptions& given, TBatchOptions& options, TRunFiles& files,
                int& exitCode) {
    TListingStop stop(given.quiet);
    const TStopRouting routing(stop);
    if (!ReadsStandardInput(given) && !TakeOperands(given, files, exitCode)) {
        return false;
    }
    stop.ListingDone();
    options = given;
    SetDefaultAuthor(options);
    return true;
}

// Names a file left as it was because it is not text, unless the run is to be quiet.
void TellNotText(std::string_view fileName, bool quiet) {
    if (!quiet) {
        PrintLine(stderr, "quillmark-batch: Skipped " + std::string(fileName) + ": not text");
    }
}

// Names each folder that could not be read, with the system's reason.
void TellFoldersNotRead(const TFoldersNotRead& folders) {
    for (const TFolderNotRead& folder : folders) {
        PrintLine(stderr,
                  "quillmark-batch: " + folder.path + ": " + SystemErrorText(folder.systemError));
    }
}

// A run that passed over a folder has failed, whatever it did with the rest: the exit code
// for one that would otherwise end with exitCode.
int ExitCodeWithFolders(const TFoldersNotRead& folders, int exitCode) {
    return folders.empty() || exitCode != kExitDone ? exitCode : kExitFailed;
}

int ListFiles(const TRunFiles& runFiles) {
    const TStringList& files = runFiles.Names();
    for (std::size_t i = 0; i < files.Count(); ++i) {
        if (!WriteOut(files.Strings(i)) || !WriteOut("\n")) {
            break;
        }
    }
    TellFoldersNotRead(runFiles.FoldersNotRead());
    return ExitCodeWithFolders(runFiles.FoldersNotRead(), FinishOut() ? kExitDone : kExitFailed);
}

// Prints what the whole run would do, file by file in list order, on this thread, and writes no
// file: the diff (--diff), the names of the files that would change (--check), or with both the
// diff; --check fails when a file would change.
int PreviewTree(const TBatchOptions& options, const TRunFiles& files) {
#ifdef _WIN32
    // The diff is bytes: text mode would turn each LF into CR LF and each CR LF into CR CR LF.
    // Names alone are lines of text, as --list prints them.
    if (options.diff) {
        _setmode(_fileno(stdout), _O_BINARY);
    }
#endif
    const bool colour = options.diff && ColourDiff(options.colour);
    std::size_t failed = 0;
    std::size_t changes = 0;
    const auto note = [](const std::string& text) {
        std::fflush(stdout);
        PrintLine(stderr, text);
    };
    try {
        DiffFiles(options.run, files, [&](std::string_view fileName, const TFileDiff& file) {
            if (file.failure) {
                note(FileFailureText(fileName, file.failure));
                ++failed;
            } else if (file.unreadableLine) {
                note(UnreadableText(fileName, *file.unreadableLine));
                ++failed;
            }
            if (file.notText) {
                std::fflush(stdout);
                TellNotText(fileName, options.quiet);
            }
            if (file.diff.empty()) {
                return true;
            }
            ++changes;
            if (!options.diff) {
                return WriteOut(fileName) && WriteOut("\n");
            }
            // Written from where it lies: a diff can be many times the file.
            return colour ? WriteOut(ColouredDiff(file.diff)) : WriteOut(file.diff);
        });
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        note(FileFailureText(FailedFileName(failure), failure));
        TellFoldersNotRead(files.FoldersNotRead());
        return options.check ? kExitNotAllChecked : kExitFailed;
    }
    TellFoldersNotRead(files.FoldersNotRead());
    const bool arrived = FinishOut();
    if (options.check) {
        // Output that did not arrive was a finding on its way.
        return CheckExitCode(changes > 0 || !arrived,
                             failed > 0 || !files.FoldersNotRead().empty());
    }
    return ExitCodeWithFolders(files.FoldersNotRead(),
                               !arrived || failed > 0 ? kExitFailed : kExitDone);
}

// Tells how the run ended and gives the exit code; a failure wins over a stop.
int Summarise(const TLoadThread& worker, const TBatchOptions& options) {
    TellFoldersNotRead(worker.FoldersNotRead());
    for (const auto& file : worker.Unreadable()) {
        PrintLine(stderr, UnreadableText(file.name, file.line));
    }
    for (const auto& file : worker.Failures()) {
        PrintLine(stderr, FileFailureText(file.name, file.failure));
    }
    for (const std::string& name : worker.NotText()) {
        TellNotText(name, options.quiet);
    }
    if (const std::exception_ptr failure = worker.FatalException()) {
        PrintLine(stderr, FileFailureText(FailedFileName(failure), failure));
    }
    const TRunSummary summary = SummarizeBatchRun(worker, options.run.mode);
    const bool quiet = options.quiet;
    switch (summary.end) {
    case TRunEnd::Failed:
        PrintLine(stderr, summary.text + ".");
        return kExitFailed;
    case TRunEnd::Empty:
    case TRunEnd::Stopped:
        if (!quiet) {
            PrintLine(stderr, summary.text + ".");
        }
        return summary.end == TRunEnd::Empty ? kExitDone : kExitInterrupted;
    case TRunEnd::NotAllRead:
    case TRunEnd::Done:
        break;
    }
    if (!quiet) {
        PrintLine(stderr, summary.text);
    }
    return summary.end == TRunEnd::Done ? kExitDone : kExitFailed;
}

// Rewrites the tree on the worker's threads while this thread shows their progress and serves
// the worker's calls.
int RewriteTree(const TBatchOptions& options, TRunFiles files) {
    TCallChannel channel;
    TScopedMainCallChannel mainChannel(channel);
    TTerminalProgress progress(stderr, options.quiet);
    if (options.verbose) {
        progress.NameChangedFiles();
    }
    TScopedWaitForm waitForm(progress);
    auto worker = std::make_unique<TLoadThread>(options.run, std::move(files));
    progress.SetFiles(worker->Files());
    TBatchStop stop(*worker, progress, options.quiet);
    const TStopRouting routing(stop);
    worker->Start();
    constexpr auto kShowEvery =
        std::chrono::milliseconds(1000 / TTerminalProgress::kInPlaceUpdatesPerSecond);
    while (!channel.ServeFor(kShowEvery, [&] { return worker->Finished(); })) {
        progress.Show();
    }
    worker->WaitFor();
    if (!stop.ClaimTheEnd()) {
        // A request to quit is ending the program once the save in work is complete.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    progress.Finish();
    return ExitCodeWithFolders(worker->FoldersNotRead(), Summarise(*worker, options));
}

} // namespace

int RunBatchJob(const TBatchOptions& given) {
    int exitCode = kExitDone;
    TRunFiles files;
    TBatchOptions options;
    if (!PrepareRun(given, options, files, exitCode)) {
        return exitCode;
    }
    const TSettingsCheck check = CheckRunSettings(options.run);
    if (!AcceptedForMode(check, options.run.mode, exitCode)) {
        return exitCode;
    }
    if (ReadsStandardInput(options)) {
        return FilterStandardInput(options);
    }
    if (options.list) {
        return ListFiles(files);
    }
    if (options.diff || options.check) {
        return PreviewTree(options, files);
    }
    if (!options.yes && !Confirmed(exitCode)) {
        return exitCode;
    }
    return RewriteTree(options, std::move(files));
}

} // namespace quillmark::batch
