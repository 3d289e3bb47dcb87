// What the worker reports its progress to, and the one instance it reaches: the application's
// progress dialog, or without a window whatever stands in its place.
#pragma once

#include <cstdint>

namespace quillmark {

class TProgressView {
public:
    virtual ~TProgressView() = default;
    // index is the 1-based number of the file about to be rewritten, count the size of the list.
    virtual void SetProgress(std::int32_t index, std::int32_t count) = 0;
    // True when the workers may call SetProgress directly on their own threads, several at
    // once and in any order of the numbers, with no round trip to the main thread; the view then
    // hands the progress on itself. False (the default): each report runs on the main thread
    // through the synchronous call, and the worker waits for it.
    virtual bool CalledFromWorkers() const { return false; }
    // Only where CalledFromWorkers, on any worker: file index (1-based) was rewritten and its
    // bytes changed. A view that names the files changed takes it; by default nothing.
    virtual void FileChanged(std::int32_t /*index*/) {}
};

// The progress dialog the worker reports to; none by default. Set on the main thread before a
// run starts.
TProgressView* WaitForm();
void SetWaitForm(TProgressView* view);

// Sets the progress view for the life of this object.
class TScopedWaitForm {
public:
    explicit TScopedWaitForm(TProgressView& view) { SetWaitForm(&view); }
    ~TScopedWaitForm() { SetWaitForm(nullptr); }
    TScopedWaitForm(const TScopedWaitForm&) = delete;
    TScopedWaitForm& operator=(const TScopedWaitForm&) = delete;
};

} // namespace quillmark
