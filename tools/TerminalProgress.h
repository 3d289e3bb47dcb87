// The progress of a run on standard error: on a terminal, one line updated in place with a bar
// and the file's name; elsewhere (a CI log, a file) nothing per file started. Either way, when
// asked, the name of each file changed, as it is saved.
#pragma once

#include "core/run/ProgressView.h"
#include "core/text/TStringList.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace quillmark::batch {

// The workers record each file they start and go on at once; the main thread shows what they
// recorded (Show), so that no worker ever waits for the output.
class TTerminalProgress : public TProgressView {
public:
    // quiet: record the progress, show nothing. The line is updated in place when out is a
    // terminal that takes it; otherwise the files started are not shown.
    TTerminalProgress(std::FILE* out, bool quiet);
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // The line updated in place as on a terminal width columns wide, its interval timed by
    // clock.
    TTerminalProgress(std::FILE* out, bool quiet, std::size_t width,
                      TClock clock = std::chrono::steady_clock::now);

    // The file list whose entries the line names; set before the run starts. Read only by
    // Show, once the first file has been started, as the worker's list may be.
    void SetFiles(const TStringList& files) { FFiles = &files; }
    // Any worker, several at once: records that file index of count has been started.
    void SetProgress(std::int32_t index, std::int32_t count) override;
    bool CalledFromWorkers() const override { return true; }
    // Any worker: records that file index has changed, to be named if asked for.
    void FileChanged(std::int32_t index) override;
    // Names each file changed ("Changed NAME"), unless quiet; set before the run starts.
    void NameChangedFiles() { FNameChanged = !FQuiet; }

    // Main thread, while the run goes on: shows what has been recorded since the last call.
    // The files changed since, one line each if they are to be named; then, on a terminal,
    // the line updated in place with the latest file started, at most
    // kInPlaceUpdatesPerSecond times a second.
    void Show();
    // Shows everything recorded and ends the line updated in place, if there is one.
    void Finish();
    // Shows everything recorded, ends the line updated in place and prints text as it is. Safe
    // on any thread: what the lines print never runs into each other. Where another thread has
    // been stuck printing for a while (an output nobody reads), text is dropped instead of
    // waited on.
    void Print(std::string_view text);
    // The same, and nothing is shown after text: the program is about to end.
    void PrintLast(std::string_view text);

    // The number of files started, and the size of the list (0 before the first report).
    std::int32_t Started() const { return FStarted.load(); }
    std::int32_t LastCount() const { return FCount.load(); }

    static constexpr int kInPlaceUpdatesPerSecond = 20;

private:
    void ShowLocked(bool now);
    void NameChangedLocked();
    void FinishLocked();
    void PrintLocked(std::string_view text);

    std::FILE* FOut;
    bool FQuiet;
    bool FInPlace;
    std::size_t FWidth; // 0: the terminal's width, asked for each line
    TClock FClock = std::chrono::steady_clock::now;
    const TStringList* FFiles = nullptr;
    // Written by the workers.
    std::atomic<std::int32_t> FStarted{0};
    std::atomic<std::int32_t> FLatest{0};
    std::atomic<std::int32_t> FCount{0};
    bool FNameChanged = false;
    // The files changed and not yet named, in the order they were saved.
    std::mutex FChangedLock;
    std::vector<std::int32_t> FChanged;
    // Kept by whoever holds the lock.
    std::int32_t FShown = 0;
    std::chrono::steady_clock::time_point FShownAt;
    bool FLineOpen = false;
    // The line was ended to name files changed, and is to be drawn again.
    bool FRedraw = false;
    bool FClosed = false;
    mutable std::timed_mutex FLock;
};

} // namespace quillmark::batch
