// The progress of a run on standard error: one line per file, or, on a terminal, one line
// updated in place with a bar and the file's name.
#pragma once

#include "LoadUnit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace quillmark::batch {

class TTerminalProgress : public TProgressView {
public:
    // quiet: record the progress, show nothing. The line is updated in place when out is a
    // terminal that takes it.
    TTerminalProgress(std::FILE* out, bool quiet);
    // The line updated in place as on a terminal width columns wide.
    TTerminalProgress(std::FILE* out, bool quiet, std::size_t width);

    // The file list whose entries the line names; set before the run starts. Read only during
    // a report, as the worker's list may be.
    void SetFiles(const TStringList& files) { FFiles = &files; }
    void SetProgress(std::int32_t index, std::int32_t count) override;
    // Ends the line updated in place, if there is one.
    void Finish();
    // Ends the line updated in place, if there is one, and prints text as it is. Safe on any
    // thread: what the lines print never runs into each other. Where another thread has been
    // stuck printing for a while (an output nobody reads), text is dropped instead of waited on.
    void Print(std::string_view text);

    std::int32_t LastIndex() const;
    std::int32_t LastCount() const;

private:
    void FinishLocked();

    std::FILE* FOut;
    bool FQuiet;
    bool FInPlace;
    std::size_t FWidth; // 0: the terminal's width, asked for each line
    bool FLineOpen = false;
    const TStringList* FFiles = nullptr;
    std::int32_t FLastIndex = 0;
    std::int32_t FLastCount = 0;
    mutable std::timed_mutex FLock;
};

} // namespace quillmark::batch
