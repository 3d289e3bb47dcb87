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

// The three steps of a run whose results are used in list order: prepare decides what an entry
// needs from the entries before it (called in list order, one entry at a time), compute does the
// work (on any worker, several at once; worker as for TJobStep), and deliver uses the result
// (called in list order on the calling thread, and gives false to end the run there).
struct TOrderedSteps {
    std::function<void(std::size_t entry)> prepare;
    std::function<void(std::size_t entry, std::size_t worker)> compute;
    std::function<bool(std::size_t entry)> deliver;
};

// Runs the steps over the entries 0 .. count - 1: with one job, prepare, compute and deliver of
// each entry in turn on the calling thread; with more, jobs helper threads prepare and compute
// while the calling thread delivers each entry once it and all before it are computed. No entry
// is prepared more than window entries ahead of the next to deliver, so that a result waits in
// slot entry % window until it is delivered. Once deliver gives false or a step throws, no entry
// is claimed any more, the steps in work complete, and the first failure in list order is
// thrown again (a failing entry is not delivered, nor is any after it).
void RunOrderedJobs(std::size_t count, std::size_t jobs, std::size_t window,
                    const TOrderedSteps& steps);

} // namespace quillmark
