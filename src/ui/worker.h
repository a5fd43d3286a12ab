#pragma once

#include "records/document/tableio.h"

#include <functional>

namespace aethrian::ui {

// Runs `job` on a worker thread while this thread goes on handling the window's events, so the
// window repaints and answers during a long read. The job reports through the observer it is
// given; its captions and last record read reach `shown` on this thread at each refresh, and
// `shown`'s halt flag reaches the job. Returns once the job is done; rethrows what it threw.
// The job must touch no widget and no document: it builds its result apart.
void runOnWorker(LoadObserver& shown, const std::function<void(LoadObserver&)>& job);

// Sets `flag` for the scope of a job, so the request that started it is not taken again while
// the window answers meanwhile.
class RunningFlag {
  public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

  private:
    bool& flag_;
};

// True while a job runs: the window is not closed under it.
bool workerRunning();

// Frees a replaced table on a thread of its own, so the window goes on at once: freeing 20,000
// records of a hundred cells each takes tens of milliseconds.
void freeApart(Table&& table);

// For tests: called on the worker thread before each job, so a test can hold the job while it
// looks at the window.
void setWorkerStartHook(std::function<void()> hook);

} // namespace aethrian::ui
