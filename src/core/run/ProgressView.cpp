/*
 * Keeps the progress view that workers report to in an atomic pointer, so any thread may load it
 * while the main thread sets it.
 */
#include "core/run/ProgressView.h"

#include <atomic>

namespace quillmark {

namespace {

std::atomic<TProgressView*> waitForm{nullptr};

} // namespace

TProgressView* WaitForm() {
    return waitForm.load();
}

void SetWaitForm(TProgressView* view) {
    waitForm.store(view);
}

} // namespace quillmark
