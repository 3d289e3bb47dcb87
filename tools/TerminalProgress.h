// The progress of a run on standard error: one line per file, or, on a terminal, one line
// updated in place with a bar and the file's name.
#pragma once

#include "LoadUnit.h"

#include <cstdint>
#include <cstdio>

namespace quillmark::batch {

class TTerminalProgress : public TProgressView {
public:
    // quiet: record the progress, show nothing.
    TTerminalProgress(std::FILE* out, bool quiet);

    // The worker whose file list names the files; set before the run starts.
    void SetWorker(const TLoadThread* worker) { worker_ = worker; }
    void SetProgress(std::int32_t index, std::int32_t count) override;
    // Ends the line updated in place, if there is one.
    void Finish();

    std::int32_t LastIndex() const { return lastIndex_; }

private:
    std::FILE* out_;
    bool quiet_;
    bool inPlace_;
    bool lineOpen_ = false;
    const TLoadThread* worker_ = nullptr;
    std::int32_t lastIndex_ = 0;
};

} // namespace quillmark::batch
