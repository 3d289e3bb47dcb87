#include "core/run/ReportingThread.h"

#include "core/run/ProgressView.h"

namespace quillmark {

void TReportingThread::Report(std::int32_t index, std::int32_t count) {
    TProgressView* view = WaitForm();
    if (view != nullptr && view->CalledFromWorkers()) {
        view->SetProgress(index, count);
        return;
    }
    // The view is looked up again on the main thread: it may have gone meanwhile.
    Synchronize([index, count] {
        if (TProgressView* shown = WaitForm()) {
            shown->SetProgress(index, count);
        }
    });
}

void TReportingThread::ReportChanged(std::int32_t index) {
    TProgressView* view = WaitForm();
    if (view != nullptr && view->CalledFromWorkers()) {
        view->FileChanged(index);
    }
}

} // namespace quillmark
