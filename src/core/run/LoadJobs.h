// Several workers over one list: each entry is taken on by exactly one worker, the entries are
// claimed in list order, and a failure or a stop request ends the claiming while the entries in
// work complete.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace quillmark {

// How a run over a list ended.
struct TJobsOutcome {
    // The entries whose step completed.
    std::size_t completed = 0;
    // The failure of the first failing entry in list order; empty when no step failed.
    std::exception_ptr failure;
};

// What a worker does with one claimed entry (0-based); worker is the 0-based number of the
// worker that claimed it (0 is the calling thread), so that a step can keep state per worker.
using TJobStep = std::function<void(std::size_t entry, std::size_t worker)>;

// Runs step over the entries 0 .. count - 1 on jobs workers: the calling thread and up to
// jobs - 1 helper threads, which it starts and joins before it returns (never more workers than
// entries). Each worker reads stopRequested before each claim and then claims the next entry
// through one atomic index; once a step has failed no entry is claimed any more, and the steps
// in work complete. With one job this is the plain loop: stop test, step, in list order, on
// the calling thread. A helper thread that cannot be started leaves the work to the others.
// stopRequested and step are called from every worker at once and must allow it.
TJobsOutcome RunJobs(std::size_t count, std::size_t jobs,
                     const std::function<bool()>& stopRequested, const TJobStep& step);

} // namespace quillmark
