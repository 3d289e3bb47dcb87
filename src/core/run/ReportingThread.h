// A worker that reports its progress to the progress view (WaitForm).
#pragma once

#include "platform/TThread.h"

#include <cstdint>

namespace quillmark {

class TReportingThread : public TThread {
protected:
    // Reports file index (1-based) of count to the progress view: directly on the calling
    // thread if the view allows it, otherwise through the synchronous call on the main thread.
    void Report(std::int32_t index, std::int32_t count);
    // Tells a view that takes reports on the calling thread that file index (1-based) changed;
    // a view on the main thread is not told.
    void ReportChanged(std::int32_t index);
};

} // namespace quillmark
